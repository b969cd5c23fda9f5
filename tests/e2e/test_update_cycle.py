#!/usr/bin/env python3
"""The update agent's life under Wine, against our HTTP server: an installer
built with CreateAgent installs the sample application, its agent and the
".original"; the plain agent starts its hidden "X_" copy; a v2 publication
written with zelkor-pack appears; the copy probes on its schedule, asks,
downloads, closes the application with WM_CLOSE, runs the new engine with
"/OriginalInfoFile=", records the new version, restarts the application
and hands over to the new plain agent. Publisher mistakes end cleanly."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import installer_kit as kit  # noqa: E402
import agent_kit as agents  # noqa: E402
from http_server import TestServer  # noqa: E402

AGENT = 'EdAgent.exe'
APP = 'Editor.exe'
TOKEN = 'publisher-token'
TEST_MODE_KEY = r'HKCU\Software\Morvelin\Zelkor\AutoUpdate'
TEXTS = ['s11=Update PROG_NAME?', 's13= Then install.', 's14=Install PROG_NAME now?',
         's16=PROG_NAME is up to date.', 's17= Restart it?', 's21=Nothing new.',
         's22=Look for updates of PROG_NAME?', 's15=Please close PROG_NAME.']


fields = kit.record_fields


log_texts = agents.log_texts


class UpdateCycle(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop('update_cycle')
        cls.desktop.host(AGENT, 'X_' + AGENT, APP)

    def setUp(self):
        self.folder = z.work_dir('update_cycle_' + self._testMethodName)
        self.app = os.path.join(self.folder, 'app')
        self.served = os.path.join(self.folder, 'served', 'upd')
        os.makedirs(self.app)
        os.makedirs(self.served)
        self.server = TestServer(os.path.dirname(self.served),
                                 z.work_dir('update_cycle_server_' + self._testMethodName))
        self.record = os.path.join(self.folder, 'engine.txt')
        self.app_record = os.path.join(self.folder, 'app.txt')
        self.log = os.path.join(self.app, 'X_EdAgent.log')
        self.processes = []
        subprocess_reg('delete', TEST_MODE_KEY)
        agents.start_clean(self.desktop, AGENT)

    def tearDown(self):
        # After a hand-over the new plain agent waits 10 s before its copy;
        # the old copy may not yet have logged its end of it.
        if any('PerformAutoUpdate() - END    Result=TRUE' in t for t in log_texts(self.log)):
            z.wait_until(lambda: sum('Create X_ File' in t for t in log_texts(self.log)) >= 2
                         and self.resident_runs(), 120, 0.5)
        agents.stop_resident(self.desktop, os.path.join(self.app, AGENT))
        for process in self.processes:
            process.kill()
        z.close_windows_of(APP)
        self.desktop.close('ZelkorSampleApp')
        self.server.stop()
        subprocess_reg('delete', TEST_MODE_KEY)

    # The publisher's side.

    def release(self, name, version, token=TOKEN, original=True, probe_interval='86400'):
        payload = os.path.join(self.folder, 'payload-%d' % version)
        os.makedirs(payload)
        shutil.copy(z.testkit('sample_app'), os.path.join(payload, APP))
        if original:
            z.pack('original', '--out', os.path.join(payload, 'Editor.original'),
                   '--version', str(version), '--program-name', 'Editor',
                   '--target-dir', z.win_path(self.app), '--probe-interval', probe_interval,
                   *[a for t in TEXTS for a in ('--text', t)])
        out = os.path.join(self.folder, name)
        kit.build_installer(out, payload, '--create-agent', '--agent-name', AGENT,
                            '--info-file', 'Editor.info', '--update-base-url',
                            self.server.url('upd'), '--agent-token-text', token, '--agent-log',
                            '--unsigned', tail='/InstallTo=' + z.win_path(self.app))
        return out

    def publish(self, installer, *options, version=2):
        served = os.path.join(self.served, os.path.basename(installer))
        shutil.copy(installer, served)
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version',
               str(version), '--base-url', self.server.url('upd'), '--installer', served,
               '--program-name', 'Editor', '--running-process', '<InstallDir>' + APP,
               *options)

    # The user's side.

    def install_v1(self, **release_options):
        setup = self.release('Setup1.exe', 1, **release_options)
        env = kit.engine_env(self.record, complete=1)
        self.assertEqual(z.run(setup, '/hide', env=env, timeout=120), 0)
        for name in (AGENT, APP, 'Editor.original'):
            self.assertTrue(os.path.exists(os.path.join(self.app, name)), name)

    def start_app(self):
        process = z.start(os.path.join(self.app, APP), '/record=' + z.win_path(self.app_record))
        self.processes.append(process)
        self.assertTrue(z.wait_until(lambda: 'ready' in fields(self.app_record), 60))
        return process

    def start_agent(self, *switches, env=None):
        environment = kit.engine_env(self.record, complete=1)
        environment.update(env or {})
        self.assertEqual(z.run(os.path.join(self.app, AGENT), *switches, env=environment,
                               timeout=60), 0)
        self.assertTrue(z.wait_until(self.resident_runs, 30), 'no resident copy')

    def resident_runs(self):
        return self.desktop.exists(agents.copy_class(AGENT))

    def answer(self, expected_text, caption):
        shown = self.desktop.wait_for_box(timeout=90)
        self.assertIn(expected_text, shown['text'] or '')
        self.assertTrue(self.desktop.press(gui.BOX, caption))
        z.wait_until(lambda: not self.desktop.exists(gui.BOX), 20)
        return shown

    def installed(self):
        return fields(os.path.join(self.app, 'Editor.original'))

    def logged(self, text, timeout=60):
        return z.wait_until(lambda: any(text in t for t in log_texts(self.log)), timeout, 0.2)

    # The story.

    def test_update_story(self):
        self.install_v1()
        app = self.start_app()
        self.publish(self.release('Setup2.exe', 2, original=False), '--confirm-download',
                     '--confirm-install', '--shutdown', 'close', '--restart', '--inform-finish')
        with self.desktop.lock():
            self.start_agent()
            self.assertTrue(os.path.exists(os.path.join(self.app, 'X_' + AGENT)))
            self.answer('Update Editor? Then install.', '&Yes')
            self.answer('Install Editor now?', '&Yes')
            # WM_CLOSE with the agent's marks, then the engine.
            self.assertEqual(app.wait(timeout=60), 0)
            self.assertEqual(fields(self.app_record).get('close'), '15,255')
            self.answer('Editor is up to date. Restart it?', '&Yes')
        engine = [v for k, v in kit.read_record(self.record) if k == 'commandline']
        info = z.win_path(os.path.join(self.app, 'Editor.info'))
        self.assertIn('/OriginalInfoFile="%s"' % info, engine[-1])
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        self.assertFalse(os.path.exists(os.path.join(self.app, 'Setup2.exe')))
        # The application runs again.
        self.assertTrue(z.wait_until(lambda: self.desktop.exists('ZelkorSampleApp'), 30))
        # The hand-over: the new plain agent is started, the old copy ends.
        self.assertTrue(self.logged('PerformAutoUpdate() - END    Result=TRUE'))
        self.assertTrue(self.logged('/_ZZ=99 /WAIT=10 /TRANSIENT=|255|255|255|255|255|255|'))
        self.assertTrue(self.logged('.. PostMessage(WM_DESTROY)'))
        self.assertTrue(self.logged('DeleteMySelf'))
        self.assertTrue(self.logged('X_EdAgent.exe /TRANSIENTx=|255|255|255|255|255|255|', 60))
        self.assertTrue(z.wait_until(self.resident_runs, 30))
        requests = [r['path'] for r in self.server.requests()]
        self.assertIn('/upd/Editor.info', requests)
        self.assertIn('/upd/Setup2.exe', requests)

    def test_message_box_method_asks_until_the_program_has_ended(self):
        self.install_v1()
        app = self.start_app()
        self.publish(self.release('Setup2.exe', 2, original=False), '--shutdown', 'message-box')
        with self.desktop.lock():
            self.start_agent()
            shown = self.desktop.wait_for_box(timeout=90)
            self.assertIn('Please close Editor.exe.', shown['text'])
            # OK while the program runs brings the request back.
            self.assertTrue(self.desktop.press(gui.BOX, '&OK'))
            shown = self.desktop.wait_for_box(timeout=30)
            self.assertIn('Please close Editor.exe.', shown['text'])
            self.assertTrue(self.desktop.close('ZelkorSampleApp'))
            self.assertEqual(app.wait(timeout=30), 0)
            self.assertTrue(self.desktop.press(gui.BOX, '&OK'))
        self.assertTrue(self.logged('PerformAutoUpdate() - END    Result=TRUE', 90))
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        # Not asked to restart: the program stays ended.
        self.assertFalse(self.desktop.exists('ZelkorSampleApp'))

    def test_foreign_token_is_refused_and_nothing_is_shut_down(self):
        self.install_v1()
        app = self.start_app()
        self.publish(self.release('Setup2.exe', 2, token='intruder', original=False),
                     '--shutdown', 'close')
        with self.desktop.lock():
            self.start_agent()
            shown = self.answer('Bad Secret Token!', '&OK')
            self.assertEqual(shown['title'], 'Error')
        self.assertTrue(self.logged('PerformAutoUpdate() - END    Result=FALSE'))
        self.assertIsNone(app.poll(), 'the application was shut down')
        self.assertNotIn('close', fields(self.app_record))
        self.assertFalse(os.path.exists(os.path.join(self.app, 'Setup2.exe')))
        self.assertEqual(self.installed()['VersionOriginal'], '1')

    def test_wrong_size_and_error_pages_are_not_taken(self):
        self.install_v1()
        setup = self.release('Setup2.exe', 2, original=False)
        shutil.copy(setup, self.served)
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version', '2',
               '--base-url', self.server.url('upd'), '--installer-name', 'Setup2.exe',
               '--installer-size', str(os.path.getsize(setup) + 500))
        self.start_agent()
        self.assertTrue(self.logged('Download file size error'))
        self.assertFalse(any('PerformAutoUpdate' in t for t in log_texts(self.log)))
        self.assertFalse(os.path.exists(os.path.join(self.app, 'Setup2.exe')))
        # A 404 page in place of the descriptor is not stored as one.
        os.remove(os.path.join(self.app, 'Editor.info'))
        self.server.configure('/upd/Editor.info', not_found_page=True, status=200)
        self.server.clear_log()
        z.run(os.path.join(self.app, AGENT), '/TEST=0')
        self.assertTrue(z.wait_until(lambda: any(r['path'] == '/upd/Editor.info'
                                                 for r in self.server.requests()), 30))
        self.assertTrue(self.logged('GetOkToPerformAU = 0', 30))
        self.assertFalse(os.path.exists(os.path.join(self.app, 'Editor.info')))

    def test_endless_descriptor_does_not_grow_the_agent(self):
        self.install_v1()
        with open(os.path.join(self.served, 'Editor.info'), 'wb') as f:
            f.write(b'[NewSetup]\r\n' + b'x' * (8 << 20))
        self.server.configure('/upd/Editor.info', no_length=True, delay=0.001, piece=65536)
        self.start_agent()
        self.assertTrue(z.wait_until(lambda: any(r['path'] == '/upd/Editor.info'
                                                 for r in self.server.requests()), 30))
        self.assertTrue(self.logged('GetOkToPerformAU = 0', 60))
        self.assertFalse(os.path.exists(os.path.join(self.app, 'Editor.info')))
        self.assertTrue(self.resident_runs())

    def test_test_mode_uses_the_local_folder_only(self):
        self.install_v1()
        local = os.path.join(self.folder, 'local')
        os.makedirs(local)
        setup = self.release('Setup2.exe', 2, original=False)
        shutil.copy(setup, local)
        z.pack('info', '--out', os.path.join(local, 'Editor.info'), '--version', '2',
               '--base-url', 'http://127.0.0.1:9/none', '--installer', setup,
               '--program-name', 'Editor', '--running-process', '<InstallDir>' + APP)
        subprocess_reg('add', TEST_MODE_KEY, '/v', 'TestMode', '/d', '1')
        subprocess_reg('add', TEST_MODE_KEY, '/v', 'TestModeURL', '/d', z.win_path(local))
        self.start_agent()
        self.assertTrue(self.logged('PerformAutoUpdate() - END    Result=TRUE', 90))
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        self.assertTrue(self.logged('TestMode=TRUE'))
        self.assertEqual(self.server.requests(), [])


subprocess_reg = agents.reg


if __name__ == '__main__':
    z.main()
