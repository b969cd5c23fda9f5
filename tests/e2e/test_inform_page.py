#!/usr/bin/env python3
"""The inform page under Wine: a publication with "AutoInform" shows the
downloaded page in the inform dialog with its button; the button opens the
web address and closes the dialog; "VersionOriginal" becomes "VersionNew". A
page whose token is foreign is refused and deleted."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import agent_kit as agents  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402

AGENT = 'InfAgent.exe'
DIALOG = agents.INFORM_DIALOG


fields = kit.record_fields


class InformPage(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop('inform_page')
        cls.desktop.host(AGENT, 'X_' + AGENT)

    def setUp(self):
        agents.set_up_plain_agent(self, 'inform_page', AGENT)
        self.original = os.path.join(self.folder, 'Editor.original')
        z.pack('original', '--out', self.original, '--version', '1', '--probe-interval',
               '86400', '--text', 's34=News', '--text', 's35=Get it')
        # The button's address: a web address, which the browser notes.
        self.marker = agents.fake_browser(self.folder)
        self.address = self.server.url('buy')
        agents.start_clean(self.desktop, AGENT)

    def tearDown(self):
        agents.stop_resident(self.desktop, self.agent)
        self.server.stop()

    def publish(self, token, page='Version 5 is out.<P>Buy it now.'):
        inform = os.path.join(self.served, 'News.txt')
        z.pack('token-file', '--token', token, '--out', inform, '--page-text', page)
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version', '5',
               '--base-url', self.server.url('upd'), '--inform-file', inform,
               '--inform-url', '  ' + self.address + ' ', '--inform-width', '420')

    def test_page_button_and_version(self):
        self.publish('publisher')
        with self.desktop.lock():
            self.assertEqual(z.run(self.agent), 0)
            self.assertTrue(z.wait_until(lambda: self.desktop.exists(DIALOG), 60))
            shown = self.desktop.texts(DIALOG)
            self.assertEqual(shown['title'], 'News')
            self.assertIn('Version 5 is out.', shown['text'])
            self.assertEqual(shown['buttons'], ['Get it'])
            window = self.desktop.geometry(DIALOG).window
            self.assertEqual((window[2] - window[0], window[3] - window[1]), (420, 360))
            self.assertTrue(self.desktop.press(DIALOG, 'Get it'))
            self.assertTrue(z.wait_until(lambda: not self.desktop.exists(DIALOG), 20))
        self.assertTrue(z.wait_until(lambda: os.path.exists(self.marker), 30))
        with open(self.marker) as f:
            self.assertEqual(f.read().strip(), self.address)
        self.assertTrue(z.wait_until(lambda: fields(self.original)['VersionOriginal'] == '5', 20))
        # The page stays, under the agent's own name only.
        self.assertTrue(os.path.exists(os.path.join(self.folder, 'X_InfAgent.exe.inform')))
        self.assertFalse(os.path.exists(os.path.join(self.folder, 'News.txt')))

    def test_foreign_token_is_refused(self):
        self.publish('intruder')
        with self.desktop.lock():
            self.assertEqual(z.run(self.agent), 0)
            shown = self.desktop.wait_for_box(timeout=60)
            self.assertIn('Bad Secret Token!', shown['text'])
            self.assertTrue(self.desktop.press(gui.BOX, '&OK'))
        self.assertFalse(self.desktop.exists(DIALOG))
        for name in ('News.txt', 'X_InfAgent.exe.inform'):
            self.assertFalse(os.path.exists(os.path.join(self.folder, name)), name)
        self.assertEqual(fields(self.original)['VersionOriginal'], '1')


if __name__ == '__main__':
    z.main()
