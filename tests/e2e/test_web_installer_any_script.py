#!/usr/bin/env python3
"""The web installer in a folder whose name the system's ANSI code page
cannot hold (a Cyrillic folder on a Western system, a Western-accented one
on a Cyrillic system): it downloads its full installer and runs it, takes
the one beside it, and with the temporary folder there too keeps a cut
download's partial file and resumes it."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import script_kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
from http_server import TestServer  # noqa: E402

TOKEN = 'publisher-one'
FULL = 'zk-script-full.exe'


class WebInstallerInAnyScript(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.work = z.work_dir('web_installer_any_script')
        cls.desktop = gui.Desktop('zk-web-script')
        cls.served, cls.full = kit.served_full_installer(cls.work, FULL, TOKEN)
        cls.server = TestServer(cls.served, cls.work)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        _, _, folders = script_kit.system_of(self)
        self.folder = os.path.join(self.work, self._testMethodName, *folders.split('/'))
        os.makedirs(self.folder)
        self.exe = os.path.join(self.folder, self.desktop.installer)
        z.pack('build', '--stub', z.STUB, '--out', self.exe, '--web-installer',
               '--web-base-url', self.server.url().rstrip('/'), '--web-setup-name', FULL,
               '--web-setup-size', str(os.path.getsize(self.full)), '--web-token-text', TOKEN,
               '--unsigned')
        self.record = os.path.join(self.work, self._testMethodName, 'engine.rec')
        self.server.configure('/' + FULL)
        self.server.clear_log()

    def run_installer(self, temp=None):
        """Runs it unattended: (whole exit code, the engine's command line or
        None)."""
        if os.path.exists(self.record):
            os.remove(self.record)
        os.utime(self.exe, (self.desktop.stamp, self.desktop.stamp))
        env = kit.engine_env(self.record, 7)
        with self.desktop.lock():
            status = z.start(self.exe, '/quiet', env=env, temp=temp and z.win_path(temp),
                             desktop=self.desktop.name).wait(timeout=180)
        return status, kit.record_value(self.record, 'commandline')

    def engine_found_its_origin(self):
        """The engine, which reads only ANSI texts, finds the web installer
        under the name it was handed (/OriginExe=)."""
        return kit.record_value(self.record, 'origin_found') == '1'

    def check_downloads_and_runs(self):
        temp = os.path.join(os.path.dirname(self.folder), 'Temp')
        os.makedirs(temp)
        status, engine = self.run_installer(temp)
        self.assertEqual(status, 7)
        self.assertIsNotNone(engine, 'the full installer ran')
        self.assertTrue(self.engine_found_its_origin())
        self.assertEqual({(r['status'], r['range']) for r in self.server.requests('/' + FULL)},
                         {(200, None)})
        self.assertEqual([n for n in os.listdir(temp) if n.startswith(FULL)], [],
                         'the download is deleted')

    def check_takes_the_one_beside_it(self):
        shutil.copyfile(self.full, os.path.join(self.folder, FULL))
        status, engine = self.run_installer()
        self.assertEqual(status, 7)
        self.assertIsNotNone(engine)
        self.assertTrue(self.engine_found_its_origin())
        self.assertEqual(self.server.requests(), [])
        self.assertTrue(os.path.exists(os.path.join(self.folder, FULL)), 'kept')

    def check_resumes_in_its_temporary_folder(self):
        # The temporary folder too lies in the foreign script.
        temp = os.path.join(self.folder, 'Temp')
        os.makedirs(temp)
        size = os.path.getsize(self.full)
        self.server.configure('/' + FULL, cut_after=size // 2)
        status, engine = self.run_installer(temp)
        self.assertEqual((status, engine), (z.SETUP_FAILED, None))
        partial = [n for n in os.listdir(temp) if n.startswith(FULL + '.')]
        self.assertEqual(len(partial), 1, 'the partial file stays for a later run')
        self.assertEqual(os.path.getsize(os.path.join(temp, partial[0])), size // 2)

        self.server.configure('/' + FULL)
        self.server.clear_log()
        status, engine = self.run_installer(temp)
        self.assertEqual(status, 7)
        self.assertIsNotNone(engine)
        self.assertEqual([r['range'] for r in self.server.requests('/' + FULL)],
                         ['bytes=%d-' % (size // 2)])
        self.assertEqual([n for n in os.listdir(temp) if n.startswith(FULL)], [])

    def test_western_system_downloads_and_runs(self):
        self.check_downloads_and_runs()

    def test_western_system_takes_the_one_beside_it(self):
        self.check_takes_the_one_beside_it()

    def test_western_system_resumes_in_its_temporary_folder(self):
        self.check_resumes_in_its_temporary_folder()

    def test_cyrillic_system_downloads_and_runs(self):
        self.check_downloads_and_runs()

    def test_cyrillic_system_resumes_in_its_temporary_folder(self):
        self.check_resumes_in_its_temporary_folder()


if __name__ == '__main__':
    z.main()
