#!/usr/bin/env python3
"""The update agent's downloads under Wine: an installer or an inform page
is kept under a name of the agent's own, cleared before each download, and
only a file that this download completed is checked, run or shown. An
installer declined at the install question leaves nothing behind, so a
later download that the server cuts runs nothing; a page shown before is
not shown again for a cut one; and a descriptor that names a file of the
agent's folder (the installed descriptor, the agent itself) as the file to
fetch never writes or deletes that file."""
import os
import shutil
import sys

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import agent_kit as agents  # noqa: E402
from update_kit import APP, UpdateScenario  # noqa: E402

DIALOG = agents.INFORM_DIALOG
INFORM_AGENT = 'DlAgent.exe'


class UpdateDownloads(UpdateScenario):
    scenario = 'agent_downloads'

    def test_a_cut_download_runs_nothing_after_a_declined_one(self):
        self.install_v1()
        v2 = self.release('Setup.exe', 2, original=False)
        self.publish(v2, '--confirm-install', '--stamp', '2')
        with self.desktop.lock():
            self.start_agent()
            self.answer('Install Editor now?', '&No')
        self.assertEqual(self.wait_for_update_results(1), ['FALSE'])
        v2_bytes = os.path.join(self.folder, 'v2.exe')
        shutil.copy(v2, v2_bytes)

        # v3 under the same name; the server drops the connection halfway.
        v3 = self.release('Setup.exe', 3, original=False)
        self.publish(v3, '--stamp', '3', version=3)
        self.server.configure('/upd/Setup.exe', cut_after=os.path.getsize(v3) // 2)
        self.assertEqual(z.run(os.path.join(self.app, 'EdAgent.exe'), '/TEST=0'), 0)
        self.assertEqual(self.wait_for_update_results(2), ['FALSE', 'FALSE'])
        self.assertTrue(self.server.requests('/upd/Setup.exe'))
        self.assertEqual(self.engine_runs()[1:], [], 'an installer ran')
        self.assertEqual(self.installed()['VersionOriginal'], '1')
        # Neither the declined installer nor the cut one stays behind.
        self.assertEqual(self.copies_of(v2_bytes) + self.copies_of(v3), [])

    def test_a_descriptor_naming_the_installed_descriptor_leaves_it_alone(self):
        self.install_v1()
        before = self.installed()
        setup = self.release('Setup2.exe', 2, original=False)
        # A whole, well-made installer, published as "Editor.original".
        shutil.copy(setup, os.path.join(self.served, 'Editor.original'))
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version', '2',
               '--base-url', self.server.url('upd'), '--installer-name', 'Editor.original',
               '--installer-size', str(os.path.getsize(setup)), '--program-name', 'Editor',
               '--running-process', '<InstallDir>' + APP)
        self.start_agent()
        self.assertEqual(self.wait_for_update_results(1), ['TRUE'])
        after = self.installed()
        self.assertEqual(after.get('VersionOriginal'), '2')
        self.assertEqual(after.get('TargetDir'), before['TargetDir'])
        self.assertEqual(after.get('ProgramName'), 'Editor')
        self.assertEqual(self.copies_of(setup), [], 'the installer stayed')


class InformDownloads(agents.InformScenario):
    scenario = 'agent_downloads_inform'
    agent_name = INFORM_AGENT

    def show_and_close(self, text):
        self.assertTrue(z.wait_until(lambda: self.desktop.exists(DIALOG), 60), 'no page')
        self.assertIn(text, self.desktop.texts(DIALOG)['text'])
        self.assertTrue(self.desktop.close(DIALOG))
        self.assertTrue(z.wait_until(lambda: not self.desktop.exists(DIALOG), 20))

    def test_a_cut_page_never_shows_the_page_shown_before(self):
        self.publish_page(5, 'Version 5 is out.')
        with self.desktop.lock():
            self.assertEqual(z.run(self.agent, '/TEST=0'), 0)
            self.show_and_close('Version 5 is out.')
            self.assertTrue(z.wait_until(lambda: self.version() == '5', 20))

            self.publish_page(6, 'Version 6 is out, at last.', cut_after=20)
            self.assertEqual(z.run(self.agent, '/TEST=0'), 0)
            ended_or_shown = z.wait_until(
                lambda: len(self.inform_results()) >= 2 or self.desktop.exists(DIALOG), 90, 0.2)
            self.assertTrue(ended_or_shown)
            self.assertFalse(self.desktop.exists(DIALOG), 'an old page was shown')
        self.assertEqual(self.inform_results(), ['TRUE', 'FALSE'])
        self.assertEqual(self.version(), '5')

    def test_a_descriptor_naming_the_agent_leaves_it_alone(self):
        with open(self.agent, 'rb') as f:
            agent = f.read()
        self.publish_page(5, 'Version 5 is out.', name=INFORM_AGENT)
        with self.desktop.lock():
            self.assertEqual(z.run(self.agent, '/TEST=0'), 0)
            self.show_and_close('Version 5 is out.')
        self.assertTrue(z.wait_until(lambda: self.version() == '5', 20))
        with open(self.agent, 'rb') as f:
            self.assertTrue(f.read() == agent, 'the agent was overwritten')


if __name__ == '__main__':
    z.main()
