#!/usr/bin/env python3
"""The web installer over HTTPS under Wine, against a TLS server of ours on
127.0.0.1 whose certificate authority the scenario trusts for its length
only: the full installer is downloaded, checked and run; a server whose
certificate no trusted authority signed, or that names another host, is
refused with the connection error and nothing runs."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import tls_kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
from http_server import TestServer  # noqa: E402

TOKEN = 'publisher-one'
FULL = 'full.exe'


class WebInstallOverHttps(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('https')
        cls.desktop = gui.Desktop('zk-https')
        cls.served, cls.full = kit.served_full_installer(cls.folder, FULL, TOKEN)
        pki = os.path.join(cls.folder, 'pki')
        cls.authority = tls_kit.Authority(os.path.join(pki, 'trusted'), 'Zelkor Test Authority')
        cls.stranger = tls_kit.Authority(os.path.join(pki, 'stranger'), 'Zelkor Stranger')
        cls.servers = {
            'trusted': cls.authority.server(),
            'other host': cls.authority.server('other.invalid'),
            'untrusted': cls.stranger.server(),
        }

    def setUp(self):
        target = kit.unix_path('C:\\users\\%s\\Temp\\%s' % (os.environ.get('USER', 'root'), FULL))
        for leftover in [p for p in os.listdir(os.path.dirname(target)) if p.startswith(FULL)]:
            os.remove(os.path.join(os.path.dirname(target), leftover))

    def web_install(self, server, name, answer_box=None):
        """Packs a web installer for `server`, runs it; (status, engine lines)."""
        folder = os.path.join(self.folder, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        exe = os.path.join(folder, self.desktop.installer)
        z.pack('build', '--stub', z.STUB, '--out', exe, '--web-installer', '--unsigned',
               '--web-base-url', server.url().rstrip('/'), '--web-setup-name', FULL,
               '--web-setup-size', str(os.path.getsize(self.full)), '--web-token-text', TOKEN)
        with gui.Installer(self.desktop, exe, os.path.join(folder, 'engine.rec'),
                           engine_exit=7) as run:
            if answer_box:
                answer_box(run.wait_for_box())
            return run.wait(), run.engine_lines()

    def server(self, kind):
        folder = os.path.join(self.folder, 'server-' + kind.replace(' ', '-'))
        os.makedirs(folder, exist_ok=True)
        server = TestServer(self.served, folder, tls=self.servers[kind], host=tls_kit.HOST)
        self.addCleanup(server.stop)
        return server

    def test_downloads_and_runs_the_full_installer_from_a_trusted_server(self):
        server = self.server('trusted')
        with self.authority.trusted():
            status, engine = self.web_install(server, 'trusted')
        self.assertEqual(status, 7)
        self.assertTrue(engine)
        self.assertEqual([(r['agent'], r['status']) for r in server.requests('/' + FULL)],
                         [('HTTP_Connect_3', 200)])

    def test_refuses_a_server_it_cannot_trust(self):
        cases = [('untrusted', 'no trusted authority signed its certificate'),
                 ('other host', 'its certificate names another host'),
                 ('trusted', 'the authority is no longer trusted')]
        with self.authority.trusted():
            for kind, why in cases[:2]:
                with self.subTest(why=why):
                    self.assert_refused(kind)
        with self.subTest(why=cases[2][1]):
            self.assert_refused(cases[2][0])

    def assert_refused(self, kind):
        server = self.server(kind)
        url = server.url(FULL)

        def connection_error(texts):
            self.assertIn('Unable to open Internet Connection', texts['text'])
            self.assertIn(url, texts['text'])
            self.desktop.press(gui.BOX, 'OK')
        status, engine = self.web_install(server, 'refused-' + kind.replace(' ', '-'),
                                          connection_error)
        self.assertEqual(status, z.SETUP_FAILED)
        self.assertIsNone(engine)
        # The handshake failed: not one request reached the server.
        self.assertEqual(server.requests(), [])


if __name__ == '__main__':
    z.main()
