#!/usr/bin/env python3
"""The agent's descriptors under Wine: zelkor-pack writes a ".info" and a
".original" that the stub's own readers (through the profile functions, in
the test kit's agent probe) read back as written; an installer built with
CreateAgent carries the ".original" beside its agent; the schedule writers
add their readable times; the size check against our HTTP server and in
test mode read from the registry; and the whole eligibility chain."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import agent_kit as agents  # noqa: E402
import installer_kit as kit  # noqa: E402
from http_server import TestServer  # noqa: E402

PROBE = z.testkit('agent_probe')
TEST_MODE_KEY = r'HKCU\Software\Morvelin\Zelkor\AutoUpdate'
SIZE = 300000


fields = kit.record_fields


reg = agents.reg


class AgentDescriptors(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.served = z.work_dir('descriptors_served')
        cls.server = TestServer(cls.served, z.work_dir('descriptors_server'))
        os.makedirs(os.path.join(cls.served, 'upd'))
        with open(os.path.join(cls.served, 'upd', 'Setup.exe'), 'wb') as f:
            f.write(bytes(i & 0xFF for i in range(SIZE)))

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()
        reg('delete', TEST_MODE_KEY)

    def setUp(self):
        self.folder = z.work_dir('descriptors_' + self._testMethodName)
        reg('delete', TEST_MODE_KEY)
        # The agent: a stub whose update list names Editor.info; the probe
        # sits beside it and takes its descriptor as its own.
        self.agent = os.path.join(self.folder, 'Editor.exe')
        z.pack('build', '--stub', z.STUB, '--out', self.agent, '--info-file', 'Editor.info',
               '--agent-name', 'Editor.exe', '--auto-update-prog',
               '--update-base-url', self.server.url('upd'), '--unsigned')
        self.probe_exe = os.path.join(self.folder, 'agent_probe.exe')
        shutil.copy(PROBE, self.probe_exe)

    def probe(self, *args, agent=None):
        result = os.path.join(self.folder, 'probe.txt')
        if os.path.exists(result):
            os.remove(result)
        own = '/own=' + z.win_path(agent or self.agent)
        self.assertEqual(z.run(self.probe_exe, z.win_path(result), own, *args), 0)
        return fields(result)

    def write_info(self, *options, name='Editor.info'):
        z.pack('info', '--out', os.path.join(self.folder, name), *options)

    def write_original(self, *options, folder=None):
        z.pack('original', '--out', os.path.join(folder or self.folder, 'Editor.original'),
               *options)

    def test_pack_writes_what_the_readers_read(self):
        installer = os.path.join(self.folder, 'Update.exe')
        z.pack('build', '--stub', z.STUB, '--out', installer, '--add', PROBE + '=setup.exe',
               '--run', 'setup.exe')
        refused = subprocess.run([z.PACK, 'info', '--out', os.path.join(self.folder, 'Editor.info'),
                                  '--version', '3000000000', '--base-url', 'http://host/upd',
                                  '--installer', installer], capture_output=True, text=True)
        self.assertEqual(refused.returncode, 2, 'a version beyond 31 bits must be refused')
        self.assertIn('--version', refused.stderr)
        self.write_info('--version', '7', '--stamp', '-5', '--base-url', 'http://host/upd',
                        '--installer', installer, '--valid-versions', '3,4,6',
                        '--program-name', 'Editor  Pro', '--running-process',
                        '<InstallDir>Editor.exe', '--shutdown', 'close', '--confirm-install',
                        '--restart=1', '--background=0', '--remove-check-shortcut')
        self.write_original('--version', '6', '--stamp', '9', '--program-name', ' Editor ',
                            '--target-dir', r'C:\Program Files\Editor', '--shared-dir',
                            r'C:\Shared', '--startup-link', r'C:\s.lnk', '--probe-interval',
                            '-1', '--reask-interval', '5000000000', '--text',
                            's11=Update <B>PROG_NAME</B>?', '--text', 's22=Look for updates?',
                            '--buttons', '|Ja|Nein|Ja|Nein|A|W|I|', '--confirm-title',
                            'Frage', '--charset', '177', '--font-name', 'Arial',
                            '--font-size', '10')
        self.assertEqual(self.probe('downloaded'), {
            'path': z.win_path(os.path.join(self.folder, 'Editor.info')),
            'DownloadURL_UPDATE': 'http://host/upd', 'NameOfUpdateFile': 'Update.exe',
            'SizeOfUpdateFile': str(os.path.getsize(installer)), 'RequestConfirmationBeforeDownload': '0',
            'RequestConfirmationBeforeInstall': '1', 'BackgroundUpdate': '0',
            'ShutDownMethod': 'Using WM_CLOSE', 'RestartProcess': '1', 'InformFinish': '0', 'RunningProcess': '<InstallDir>Editor.exe',
            'ProgramName': 'Editor  Pro', 'VersionNew': '7', 'Stamp': '-5',
            'ValidVersions': '3,4,6', 'RemoveStartUpShortcut': '0',
            'RemoveCheckForNewUpdateShortcut': '1', 'AutoInform': '0',
            'DownloadURL_INFORM': '', 'NameOfInformFile': '', 'SizeOfInformFile': '0',
            'AutoInformW': '360', 'AutoInformH': '360'})
        self.assertEqual(self.probe('installed'), {
            'path': z.win_path(os.path.join(self.folder, 'Editor.original')),
            'ProbeSecondsInterval': '-1', 'ProbeSecondsLast': '0',
            'ReAskSecondsInterval': '5000000000', 'ReAskSecondsLast': '0',
            'VersionOriginal': '6', 'Stamp': '9', 'ProgramName': ' Editor ',
            'TargetDir': r'C:\Program Files\Editor', 'SharedDir': r'C:\Shared',
            'AuxiliaryDir': '', 'StartUpLink': r'C:\s.lnk', 'CheckforNewUpdateLink': '',
            'BtnText': '|Ja|Nein|Ja|Nein|A|W|I|', 'Error': 'Error', 'Confirm': 'Frage',
            'Attention': 'Attention', 'CharSet': '177', 'FontName': 'Arial', 'FontSize': '10',
            # The texts without built-in wording are filled in English.
            's2': 'No Internet connection was found.<P>Please connect to the Internet and try again.',
            's3': '(default)', 's11': 'Update <B>PROG_NAME</B>?',
            's15': 'Please close <B>PROG_NAME</B> so that it can be updated, then click OK.',
            's22': 'Look for updates?', 's35': '(default)'})
        # zelkor-pack's inspect shows the same typed values.
        report = z.pack('inspect', os.path.join(self.folder, 'Editor.original'))
        self.assertIn('OriginalSetup/ReAskSecondsInterval: 5000000000', report)
        self.assertIn('AutoUpdate/s11: "Update <B>PROG_NAME</B>?"', report)

    def test_inform_page_descriptor(self):
        page = os.path.join(self.folder, 'News.txt')
        z.pack('token-file', '--token', 'publisher', '--out', page, '--page-text', 'Hello')
        self.write_info('--version', '8', '--base-url', 'http://host/upd', '--inform-file', page,
                        '--inform-url', 'http://host/buy', '--inform-width', '500')
        values = self.probe('downloaded')
        self.assertEqual(values['AutoInform'], '1')
        self.assertEqual(values['NameOfInformFile'], 'News.txt')
        self.assertEqual(values['SizeOfInformFile'], str(os.path.getsize(page)))
        self.assertEqual(values['DownloadURL_INFORM'], 'http://host/buy')
        self.assertEqual((values['AutoInformW'], values['AutoInformH']), ('500', '360'))

    def test_schedule_writers_add_readable_times(self):
        self.write_original('--version', '2')
        self.assertEqual(self.probe('write-schedule', '3413887629')['written'], '1')
        with open(os.path.join(self.folder, 'Editor.original'), 'rb') as f:
            text = f.read().decode('latin-1')
        for line in ('ProbeSecondsLast=3413887629', '__ProbeSecondsLast=05-MAR-2008  14:07:09',
                     'ReAskSecondsLast=3413887629', '__ReAskSecondsLast=05-MAR-2008  14:07:09',
                     'VersionOriginal=-881079667', 'Stamp=-2', 'ProbeSecondsInterval=-1',
                     'ReAskSecondsInterval=3413887629'):
            self.assertIn(line + '\r\n', text)
        values = self.probe('installed')
        self.assertEqual(values['VersionOriginal'], '-881079667')
        self.assertEqual(values['ReAskSecondsLast'], '3413887629')

    def test_installer_with_agent_carries_the_original(self):
        payload = os.path.join(self.folder, 'payload')
        os.makedirs(payload)
        with open(os.path.join(payload, 'App.txt'), 'w') as f:
            f.write('app')
        self.write_original('--version', '4', '--program-name', 'Editor', folder=payload)
        installer = os.path.join(self.folder, 'EditorSetup.exe')
        target = os.path.join(self.folder, 'installed')
        kit.build_installer(installer, payload, '--create-agent', '--agent-name', 'Editor.exe',
                            '--info-file', 'Editor.info', '--agent-token-text', 'publisher',
                            '--unsigned', tail='/InstallTo="%s"' % z.win_path(target))
        record = os.path.join(self.folder, 'engine.txt')
        status = kit.run_raw('"%s" /hide' % z.win_path(installer),
                             kit.engine_env(record, complete=1))
        self.assertEqual(status, 0)
        agent = os.path.join(target, 'Editor.exe')
        self.assertTrue(os.path.exists(agent), os.listdir(target))
        self.assertTrue(os.path.exists(os.path.join(target, 'Editor.original')))
        shutil.copy(PROBE, os.path.join(target, 'agent_probe.exe'))
        self.probe_exe = os.path.join(target, 'agent_probe.exe')
        values = self.probe('installed', agent=agent)
        self.assertEqual(values['path'], z.win_path(os.path.join(target, 'Editor.original')))
        self.assertEqual((values['VersionOriginal'], values['ProgramName']), ('4', 'Editor'))

    def size_ok(self, expected, base=None):
        self.write_info('--version', '2', '--base-url', 'x', '--installer-name', 'Setup.exe',
                        '--installer-size', str(expected))
        return self.probe('size-ok', base or self.server.url('upd').rstrip('/'), 'Setup.exe',
                          'News.txt')

    def test_download_size_against_the_server(self):
        for expected, ok in [(SIZE, '1'), (SIZE + 99, '1'), (SIZE - 99, '1'), (SIZE + 100, '0'),
                             (SIZE - 101, '0')]:
            with self.subTest(expected=expected):
                self.server.clear_log()
                values = self.size_ok(expected)
                self.assertEqual((values['testmode'], values['ok']), ('0', ok))
                self.assertTrue(self.server.requests('upd/Setup.exe'))
        values = self.size_ok(SIZE, base=self.server.url('missing').rstrip('/'))
        self.assertEqual(values['ok'], '0')

    def test_test_mode_from_the_registry(self):
        local = os.path.join(self.folder, 'local updates')
        os.makedirs(local)
        reg('add', TEST_MODE_KEY, '/v', 'TestMode', '/d', '1')
        reg('add', TEST_MODE_KEY, '/v', 'TestModeURL', '/d', z.win_path(local))
        self.assertEqual(self.probe('test-mode'), {'testmode': '1', 'address': z.win_path(local)})
        self.server.clear_log()
        values = self.size_ok(SIZE)
        self.assertEqual(values['ok'], '0')  # not in the test folder: nothing over HTTP
        self.assertEqual(self.server.requests(), [])
        with open(os.path.join(local, 'Setup.exe'), 'wb') as f:
            f.write(b'y' * (SIZE + 50))
        self.assertEqual(self.size_ok(SIZE)['ok'], '1')
        self.assertEqual(self.server.requests(), [])
        reg('add', TEST_MODE_KEY, '/v', 'TestMode', '/d', '01')
        self.assertEqual(self.probe('test-mode')['testmode'], '0')

    def test_eligibility_chain_on_real_files(self):
        base = self.server.url('upd').rstrip('/')
        self.write_original('--version', '4', '--stamp', '1')
        for options, status in [(['--version', '5', '--stamp', '2'], '6'),
                                (['--version', '5', '--stamp', '1'], '2'),
                                (['--version', '4', '--stamp', '2'], '3'),
                                (['--version', '5', '--stamp', '2', '--valid-versions', '3'], '4')]:
            with self.subTest(options=options):
                self.write_info('--base-url', base, '--installer-name', 'Setup.exe',
                                '--installer-size', str(SIZE), *options)
                self.assertEqual(self.probe('eligibility', '1')['status'], status)
        self.assertEqual(self.probe('eligibility', '0'),
                         {'status': '0', 'reason': 'Error downloading .INFO file'})


if __name__ == '__main__':
    z.main()
