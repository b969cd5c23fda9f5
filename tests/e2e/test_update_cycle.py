#!/usr/bin/env python3
"""The update agent's life under Wine, against our HTTP server: an installer
built with CreateAgent installs the sample application, its agent and the
".original"; the plain agent starts its hidden "X_" copy; a v2 publication
written with zelkor-pack appears; the copy probes on its schedule, asks,
downloads, closes the application with WM_CLOSE, runs the new engine with
"/OriginalInfoFile=", records the new version, restarts the application
and hands over to the new plain agent; the same over HTTPS, and a site
whose certificate cannot be trusted is not used. Publisher mistakes end
cleanly."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import installer_kit as kit  # noqa: E402
from update_kit import (AGENT, APP, TEST_MODE_KEY, UpdateScenario, fields,  # noqa: E402
                        log_texts, subprocess_reg)
import tls_kit  # noqa: E402
from http_server import TestServer  # noqa: E402


class UpdateCycle(UpdateScenario):
    scenario = 'update_cycle'

    # The story.

    def test_update_story(self):
        self.install_v1()
        app = self.start_app()
        setup = self.release('Setup2.exe', 2, original=False)
        self.publish(setup, '--confirm-download', '--confirm-install', '--shutdown', 'close',
                     '--restart', '--inform-finish')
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
        self.assertEqual(self.copies_of(setup), [])
        # The application runs again.
        self.assertTrue(z.wait_until(lambda: self.desktop.exists('ZelkorSampleApp'), 30))
        # The hand-over: the new plain agent is started, the old copy ends.
        self.assertTrue(self.logged('PerformAutoUpdate() - END    Result=TRUE'))
        self.assertTrue(self.logged('/_ZZ=99 /WAIT=10 /TRANSIENT=|255|255|255|255|255|255|'))
        self.assertTrue(self.logged('.. PostMessage(WM_DESTROY)'))
        self.assertTrue(self.logged('DeleteMySelf'))
        self.assertTrue(self.logged('X_EdAgent.exe" /TRANSIENTx=|255|255|255|255|255|255|', 60))
        self.assertTrue(z.wait_until(self.resident_runs, 30))
        requests = [r['path'] for r in self.server.requests()]
        self.assertIn('/upd/Editor.info', requests)
        self.assertIn('/upd/Setup2.exe', requests)

    def serve_over_https(self, authority_name, host=tls_kit.HOST):
        """The publisher's site over HTTPS from here on: a certificate for
        `host` from a new authority; returns the authority."""
        authority = tls_kit.Authority(os.path.join(self.folder, 'pki'), authority_name)
        self.server.stop()
        self.server = TestServer(os.path.dirname(self.served),
                                 z.work_dir('update_cycle_server_https_' + self._testMethodName),
                                 tls=authority.server(host), host=tls_kit.HOST)
        return authority

    def test_update_over_https(self):
        authority = self.serve_over_https('Zelkor Update Authority')
        with authority.trusted():
            self.install_v1()
            self.publish(self.release('Setup2.exe', 2, original=False))
            self.start_agent()
            self.assertTrue(self.logged('PerformAutoUpdate() - END    Result=TRUE', 90))
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        self.assertFalse(os.path.exists(os.path.join(self.app, 'Setup2.exe')))
        requests = {(r['path'], r['status']) for r in self.server.requests()}
        self.assertIn(('/upd/Editor.info', 200), requests)
        self.assertIn(('/upd/Setup2.exe', 200), requests)

    def test_update_delivered_as_lzma_installers(self):
        # The agent is cut from an LZMA installer, and installs another.
        lzma = ('--compress', 'lzma')
        self.install_v1(options=lzma)
        setup = self.release('Setup2.exe', 2, original=False, options=lzma)
        self.assertIn(' lzma length=', z.pack('inspect', '--blocks', setup))
        self.publish(setup)
        self.start_agent()
        self.assertTrue(self.logged('PerformAutoUpdate() - END    Result=TRUE', 90))
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        self.assertEqual(self.copies_of(setup), [])

    def test_update_site_it_cannot_trust_is_not_used(self):
        # Its authority is never trusted here.
        self.serve_over_https('Zelkor Stranger')
        self.install_v1()
        self.publish(self.release('Setup2.exe', 2, original=False))
        self.start_agent()
        self.assertTrue(self.logged('GetOkToPerformAU = 0', 60))
        self.assertFalse(any('PerformAutoUpdate' in t for t in log_texts(self.log)))
        self.assertEqual(self.installed()['VersionOriginal'], '1')
        self.assertFalse(os.path.exists(os.path.join(self.app, 'Editor.info')))
        # The handshake failed: not one request reached the server.
        self.assertEqual(self.server.requests(), [])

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
        setup = self.release('Setup2.exe', 2, token='intruder', original=False)
        self.publish(setup, '--shutdown', 'close')
        with self.desktop.lock():
            self.start_agent()
            shown = self.answer('Bad Secret Token!', '&OK')
            self.assertEqual(shown['title'], 'Error')
        self.assertTrue(self.logged('PerformAutoUpdate() - END    Result=FALSE'))
        self.assertIsNone(app.poll(), 'the application was shut down')
        self.assertNotIn('close', fields(self.app_record))
        self.assertEqual(self.copies_of(setup), [])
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
        self.assertEqual(self.copies_of(setup), [])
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


if __name__ == '__main__':
    z.main()
