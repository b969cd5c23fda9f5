#!/usr/bin/env python3
"""The run's log ("/log=FILE") under Wine: every trace line with its time,
appended as UTF-8 text, for a good run, a damaged package and spanned media
(whose copy appends to the same file); the engine never sees the switch.
The agent's log (built with its log flag) has the same form: its probe and
its update, the run of the installer it fetched included."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
from http_server import TestServer  # noqa: E402
from update_kit import AGENT, UpdateScenario  # noqa: E402

ENGINE_EXIT = 7
LINE = re.compile(r'^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*)$')


def read_log(path):
    with open(path, 'rb') as f:
        data = f.read()
    lines = data.decode('utf-8').split('\r\n')
    assert lines[-1] == '', 'the log ends with a whole line'
    texts = []
    for line in lines[:-1]:
        found = LINE.match(line)
        assert found, 'no time in front: %r' % line
        texts.append(found.group(1))
    return texts


def has(texts, pattern):
    return any(re.search(pattern, text) for text in texts)


class RunLog(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('run_log')
        cls.payload = os.path.join(cls.folder, 'payload')
        os.makedirs(cls.payload)
        with open(os.path.join(cls.payload, 'a.txt'), 'wb') as f:
            f.write(b'a' * 1000)

    def installer(self, name, *options):
        # A name outside ASCII: the log holds it as UTF-8.
        folder = os.path.join(self.folder, name, 'Caf\u00e9')
        os.makedirs(folder)
        exe = os.path.join(folder, 'setup.exe')
        kit.build_installer(exe, self.payload, *options)
        stamp = kit.stamp_for('run-log-' + name)
        os.utime(exe, (stamp, stamp))
        return exe

    def run_logged(self, exe, *args):
        log = os.path.join(os.path.dirname(exe), 'run.log')
        record = os.path.join(os.path.dirname(exe), 'engine.rec')
        code = kit.run_raw(' '.join(['"%s"' % z.win_path(exe), '/quiet',
                                     '/log="%s"' % z.win_path(log)] + list(args)),
                           kit.engine_env(record, exit_code=ENGINE_EXIT, sleep_ms=500))
        return code, read_log(log), record

    def test_a_good_run(self):
        exe = self.installer('good')
        code, texts, record = self.run_logged(exe)
        self.assertEqual(code, ENGINE_EXIT)
        win = re.escape(z.win_path(exe))
        for pattern in (r'^\d+ ==== STUB START ====> ', r'^\d+ Zelkor \d+\.\d+\.\d+: %s$' % win,
                        r'^\d+ Volume 1 checked: %s$' % win, r'^\d+ Files go to .*\\SETUP_\d+\\?$',
                        r'^\d+ ==== WinExec\(Setup\.exe\) >>.*\\setup\.exe" /quiet /TH_ID=',
                        r'^\d+ Setup\.exe ended: exit code 7, completed TRUE$',
                        r'^\d+ Removed .*\\SETUP_\d+\\?$', r'^\d+ Exit code 7$',
                        r'^\d+ ==== STUB END ====> '):
            self.assertTrue(has(texts, pattern), '%s\n%s' % (pattern, '\n'.join(texts)))
        self.assertIn('Caf\u00e9', texts[1])
        # An engine with a log switch of its own would write over the run's.
        self.assertNotIn('/log=', kit.record_value(record, 'commandline'))

    def test_a_damaged_package(self):
        exe = self.installer('damaged')
        with open(exe, 'r+b') as f:
            f.seek(-200, os.SEEK_END)
            byte = f.read(1)[0]
            f.seek(-200, os.SEEK_END)
            f.write(bytes([byte ^ 0xFF]))
        code, texts, record = self.run_logged(exe)
        self.assertEqual(code, z.PACKAGE_INVALID)
        for pattern in (r'^Damaged package: the checksum of volume 1 does not match: ',
                        r'^\d+ Unattended: Error: Bad CRC!', r'^\d+ Exit code 1620$'):
            self.assertTrue(has(texts, pattern), '%s\n%s' % (pattern, '\n'.join(texts)))
        self.assertFalse(os.path.exists(record), 'the engine ran')

    def test_spanned_media_append_to_one_log(self):
        exe = self.installer('spanned', '--disk-size', str(2 * os.path.getsize(z.STUB) + 100000))
        code, texts, record = self.run_logged(exe)
        self.assertEqual(code, ENGINE_EXIT)
        starts = [t.split(' ')[0] for t in texts if ' ==== STUB START ====> ' in t]
        self.assertEqual(len(starts), 2, '\n'.join(texts))
        first, copy = starts
        self.assertTrue(has(texts, r'^%s ==== SpanRelaunch >>' % first))
        self.assertTrue(has(texts, r'^%s Setup\.exe ended: exit code 7' % copy))
        # The first process ends last, with the copy's code.
        texts = [t for t in texts if t]
        self.assertEqual(texts[-2], '%s Exit code 7' % first)
        self.assertRegex(texts[-1], r'^%s ==== STUB END ====> ' % first)

    def test_a_web_installer_logs_its_download_and_the_run(self):
        work = os.path.join(self.folder, 'web')
        served, full = kit.served_full_installer(work, 'zk-log-full.exe', 'publisher-log')
        server = TestServer(served, work)
        try:
            folder = os.path.join(work, 'Caf\u00e9')
            os.makedirs(folder)
            exe = os.path.join(folder, 'websetup.exe')
            z.pack('build', '--stub', z.STUB, '--out', exe, '--web-installer',
                   '--web-base-url', server.url().rstrip('/'), '--web-setup-name',
                   'zk-log-full.exe', '--web-setup-size', str(os.path.getsize(full)),
                   '--web-token-text', 'publisher-log', '--unsigned')
            stamp = kit.stamp_for('run-log-web')
            os.utime(exe, (stamp, stamp))
            code, texts, record = self.run_logged(exe)
        finally:
            server.stop()
        self.assertEqual(code, ENGINE_EXIT, '\n'.join(texts))
        # One process: the download and the run of what it fetched, in order.
        self.assertEqual(sum(' ==== STUB START ====> ' in t for t in texts), 1, '\n'.join(texts))
        for pattern in (r'^\d+ Zelkor \d+\.\d+\.\d+: .*Caf\u00e9\\websetup\.exe$',
                        r'^HTTP_DownloadFile_Incremental FileSize=\d+ +http://.*/zk-log-full\.exe$',
                        r'^\d+ Volume 1 checked: .*\\zk-log-full\.exe$',
                        r'^\d+ Setup\.exe ended: exit code 7, completed TRUE$',
                        r'^\d+ Exit code 7$', r'^\d+ ==== STUB END ====> '):
            self.assertTrue(has(texts, pattern), '%s\n%s' % (pattern, '\n'.join(texts)))
        self.assertNotIn('/log=', kit.record_value(record, 'commandline'))


class AgentLog(UpdateScenario):
    scenario = 'run_log_agent'
    # A name outside ASCII: the log holds it as UTF-8.
    app_folder = 'Caf\u00e9/app'

    def test_a_probe_and_an_update(self):
        self.install_v1()
        self.publish(self.release('Setup2.exe', 2, original=False))
        self.start_agent()
        self.assertEqual(self.wait_for_update_results(1), ['TRUE'])
        self.assertTrue(self.logged('DeleteMySelf'))
        texts = read_log(self.log)
        plain = re.escape(z.win_path(os.path.join(self.app, AGENT)))
        copy = re.escape(z.win_path(os.path.join(self.app, 'X_' + AGENT)))
        installer = re.escape(z.win_path(os.path.join(self.app, 'X_' + AGENT + '.update.exe')))
        # The agent's steps (process id, prefix, step) among the trace's
        # lines (process id, text), each after its time.
        for pattern in (r'^\d+ ==== STUB START ====> ', r'^\d+ Zelkor \d+\.\d+\.\d+: %s$' % plain,
                        r'^\d+ ==== RunMode=AgentLauncher$',
                        r'^\d+   CreateAndRun_X_Exe\(\) --- Start$',
                        r'^\d+ Zelkor \d+\.\d+\.\d+: %s$' % copy,
                        r'^\d+ ==== RunMode=ResidentAgent$',
                        r'^\d+ X Download START: http://.*/upd\\Editor\.info$',
                        r'^\d+ X GetOkToPerformAU = \d+ - ',
                        r'^\d+ X PerformAutoUpdate\(\) - START$',
                        r'^HTTP_DownloadFile_Incremental FileSize=\d+ +http://.*/upd/Setup2\.exe$',
                        r'^\d+ X Shut Down Process\(\) - START  \(.*Editor\.exe\)  Method: ',
                        r'^\d+ Volume 1 checked: %s$' % installer,
                        r'^\d+ Files go to .*\\SETUP_\d+\\?$',
                        r'^\d+ ==== WinExec\(Setup\.exe\) >>.* /OriginalInfoFile=',
                        r'^\d+ Setup\.exe ended: exit code 0, completed TRUE$',
                        r'^\d+ Removed .*\\SETUP_\d+\\?$',
                        r'^\d+ X PerformAutoUpdate\(\) - END    Result=TRUE$',
                        r'^\d+ X \.\. WinExec - .* /_ZZ=99 /WAIT=10 ',
                        r'^\d+ X DeleteMySelf'):
            self.assertTrue(has(texts, pattern), '%s\n%s' % (pattern, '\n'.join(texts)))
        self.assertTrue(has(texts, r'Caf\u00e9'))
        # An agent that waits for days between probes writes nothing while
        # it waits.
        self.assertFalse(has(texts, r'TimerCount|ShotTimeStatus'))


if __name__ == '__main__':
    z.main()
