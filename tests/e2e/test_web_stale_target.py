#!/usr/bin/env python3
"""The web installer under Wine when something already stands at the
download's target name in the temporary folder (left by a run killed before
its clean-up): only the file that this run downloaded whole is ever run."""
import os
import shutil
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
from http_server import TestServer  # noqa: E402

TOKEN = 'publisher-one'
FULL = 'zk-stale-full.exe'


class StaleTarget(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('web_stale_target')
        cls.desktop = gui.Desktop('zk-web-stale')
        cls.served, cls.full = kit.served_full_installer(cls.folder, FULL, TOKEN)
        cls.server = TestServer(cls.served, cls.folder)
        cls.target = kit.unix_path('C:\\users\\%s\\Temp\\%s' % (os.environ.get('USER', 'root'),
                                                                FULL))
        cls.exe = os.path.join(cls.folder, 'web', cls.desktop.installer)
        os.makedirs(os.path.dirname(cls.exe))
        z.pack('build', '--stub', z.STUB, '--out', cls.exe, '--web-installer',
               '--web-base-url', cls.server.url().rstrip('/'), '--web-setup-name', FULL,
               '--web-setup-size', str(os.path.getsize(cls.full)), '--web-token-text', TOKEN,
               '--unsigned')

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def clear_temp(self):
        temp = os.path.dirname(self.target)
        for name in [n for n in os.listdir(temp) if n.startswith(FULL)]:
            path = os.path.join(temp, name)
            if os.path.isdir(path):
                shutil.rmtree(path)
            else:
                os.chmod(path, stat.S_IWUSR | stat.S_IRUSR)
                os.remove(path)

    def setUp(self):
        self.clear_temp()
        self.server.configure('/' + FULL)
        self.server.clear_log()

    def tearDown(self):
        self.clear_temp()

    def run_installer(self, answer_box=None):
        record = os.path.join(self.folder, 'engine.rec')
        with gui.Installer(self.desktop, self.exe, record, engine_exit=7) as run:
            if answer_box:
                answer_box(run.wait_for_box())
            return run.wait(), run.engine_lines()

    def refused(self, texts):
        self.assertIn('Unable to open Internet Connection', texts['text'])
        self.desktop.press(gui.BOX, 'OK')

    def plant(self, kind):
        """A whole installer of the right publisher at the target name, as a
        killed run leaves it; or a folder there."""
        if kind == 'folder':
            os.makedirs(os.path.join(self.target, 'sub'))
            return
        shutil.copyfile(self.full, self.target)
        if kind == 'read-only':
            os.chmod(self.target, stat.S_IRUSR)

    def test_a_cut_download_never_runs_the_file_left_at_the_target_name(self):
        for kind in ('file', 'read-only', 'folder'):
            with self.subTest(kind):
                self.setUp()
                self.plant(kind)
                self.server.configure('/' + FULL, cut_after=os.path.getsize(self.full) // 2)
                status, engine = self.run_installer(self.refused)
                self.assertEqual(status, z.SETUP_FAILED)
                self.assertIsNone(engine)
                self.assertTrue(self.server.requests('/' + FULL), 'a download was tried')
                if kind != 'folder':
                    self.assertFalse(os.path.exists(self.target), 'the stale file is gone')

    def test_a_whole_download_replaces_the_file_left_there_and_runs(self):
        for kind in ('file', 'read-only'):
            with self.subTest(kind):
                self.setUp()
                self.plant(kind)
                status, engine = self.run_installer()
                self.assertEqual(status, 7)
                self.assertTrue(engine)
                self.assertEqual({(r['status'], r['range']) for r in self.server.requests('/' + FULL)},
                                 {(200, None)})
                self.assertFalse(os.path.exists(self.target), 'the download is deleted')


if __name__ == '__main__':
    z.main()
