#!/usr/bin/env python3
"""The installer's bytes cross the line once, counted by the server per
request: a web install (hidden and shown) makes one request for the full
installer; a resumed one asks only for the rest; the update agent asks the
size with a one-byte range and then downloads the installer once."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
from http_server import TestServer  # noqa: E402
from update_kit import UpdateScenario  # noqa: E402

TOKEN = 'publisher-one'
FULL = 'full.exe'


def transfers(requests):
    """(range, bytes sent) of each request."""
    return [(r['range'], r['sent']) for r in requests]


class WebInstallTransfer(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('one_transfer')
        cls.desktop = gui.Desktop('zk-once')
        cls.served, cls.full = kit.served_full_installer(cls.folder, FULL, TOKEN)
        cls.size = os.path.getsize(cls.full)
        cls.server = TestServer(cls.served, cls.folder)
        cls.temp = kit.unix_path('C:\\users\\%s\\Temp' % os.environ.get('USER', 'root'))

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def setUp(self):
        for name in [n for n in os.listdir(self.temp) if n.startswith(FULL)]:
            os.remove(os.path.join(self.temp, name))
        self.server.configure('/' + FULL)
        self.server.clear_log()

    def web_installer(self, name):
        folder = os.path.join(self.folder, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        exe = os.path.join(folder, self.desktop.installer)
        z.pack('build', '--stub', z.STUB, '--out', exe, '--web-installer', '--unsigned',
               '--web-base-url', self.server.url().rstrip('/'), '--web-setup-name', FULL,
               '--web-setup-size', str(self.size), '--web-token-text', TOKEN)
        return folder, exe

    def run_installer(self, folder, exe, *args, answer_box=None):
        with gui.Installer(self.desktop, exe, os.path.join(folder, 'engine.rec'), *args,
                           engine_exit=7) as run:
            if answer_box:
                answer_box(run.wait_for_box())
            return run.wait(), run.engine_lines()

    def test_hidden_and_shown_installs_fetch_the_full_installer_once(self):
        for name, args in (('hidden', ('/hide',)), ('shown', ())):
            with self.subTest(name):
                self.setUp()
                folder, exe = self.web_installer(name)
                status, engine = self.run_installer(folder, exe, *args)
                self.assertEqual(status, 7)
                self.assertTrue(engine)
                self.assertEqual(transfers(self.server.requests('/' + FULL)),
                                 [(None, self.size)])

    def test_a_resumed_install_fetches_only_the_rest(self):
        folder, exe = self.web_installer('resumed')
        half = self.size // 2
        self.server.configure('/' + FULL, cut_after=half)

        def refused(texts):
            self.assertIn('Unable to open Internet Connection', texts['text'])
            self.desktop.press(gui.BOX, 'OK')
        status, engine = self.run_installer(folder, exe, answer_box=refused)
        self.assertEqual((status, engine), (z.SETUP_FAILED, None))
        self.assertEqual(transfers(self.server.requests('/' + FULL)), [(None, half)])

        self.server.configure('/' + FULL)
        self.server.clear_log()
        status, engine = self.run_installer(folder, exe, '/hide')
        self.assertEqual(status, 7)
        self.assertTrue(engine)
        self.assertEqual(transfers(self.server.requests('/' + FULL)),
                         [('bytes=%d-' % half, self.size - half)])


class AgentUpdateTransfer(UpdateScenario):
    scenario = 'one_transfer_agent'

    def test_an_update_fetches_the_installer_once(self):
        self.install_v1()
        setup = self.release('Setup2.exe', 2, original=False)
        self.publish(setup)
        self.server.clear_log()
        self.start_agent()
        self.assertEqual(self.wait_for_update_results(1), ['TRUE'])
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        # The size check reads one byte; the download reads the installer.
        self.assertEqual(transfers(self.server.requests('/upd/Setup2.exe')),
                         [('bytes=0-0', 1), (None, os.path.getsize(setup))])


if __name__ == '__main__':
    z.main()
