#!/usr/bin/env python3
"""The update agent installed in a folder whose name the system's ANSI code
page cannot hold (a Cyrillic folder on a Western system, a Western-accented
one on a Cyrillic system): the plain agent starts its "X_" copy there, the
copy downloads the descriptor and the installer beside itself, closes the
application by its path, runs the installer, records the new version in its
".original", restarts the application and hands over to the new plain
agent; it shows an inform page that it downloaded beside itself."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import agent_kit as agents  # noqa: E402
import installer_kit as kit  # noqa: E402
import script_kit  # noqa: E402
from update_kit import AGENT, APP, TOKEN, UpdateScenario, fields  # noqa: E402


class AgentInAnyScript(UpdateScenario):
    scenario = 'agent_any_script'

    def install_plain_v1(self):
        """The agent, the application and its ".original" as an installer
        leaves them; the application's path comes from the agent's own
        folder (<SrcDir>), so no descriptor text has to hold the folder."""
        z.pack('build', '--stub', z.STUB, '--out', os.path.join(self.app, AGENT),
               '--auto-update-prog', '--agent-name', AGENT, '--info-file', 'Editor.info',
               '--update-base-url', self.server.url('upd'), '--agent-token-text', TOKEN,
               '--agent-log', '--unsigned')
        shutil.copy(z.testkit('sample_app'), os.path.join(self.app, APP))
        z.pack('original', '--out', os.path.join(self.app, 'Editor.original'), '--version', '1',
               '--program-name', 'Editor', '--probe-interval', '86400')

    def publish_v2(self):
        payload = os.path.join(self.folder, 'payload-2')
        os.makedirs(payload)
        shutil.copy(z.testkit('sample_app'), os.path.join(payload, APP))
        setup = os.path.join(self.served, 'Setup2.exe')
        kit.build_installer(setup, payload, '--create-agent', '--agent-name', AGENT,
                            '--info-file', 'Editor.info', '--update-base-url',
                            self.server.url('upd'), '--agent-token-text', TOKEN, '--agent-log',
                            '--unsigned')
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version', '2',
               '--base-url', self.server.url('upd'), '--installer', setup, '--program-name',
               'Editor', '--running-process', '<SrcDir>' + APP, '--shutdown', 'close',
               '--restart')
        return setup

    def setUp(self):
        _, _, self.app_folder = script_kit.system_of(self)
        super().setUp()

    def test_western_system(self):
        self.update_and_restart()

    def test_cyrillic_system(self):
        self.update_and_restart()

    def update_and_restart(self):
        self.install_plain_v1()
        app = self.start_app()
        setup = self.publish_v2()
        self.start_agent()
        self.assertTrue(os.path.exists(os.path.join(self.app, 'X_' + AGENT)))
        self.assertTrue(self.logged('PerformAutoUpdate() - END    Result=TRUE', 120),
                        'updates ended: %s' % self.update_results())
        # Found by its path and closed with the agent's marks.
        self.assertEqual(app.wait(timeout=60), 0)
        self.assertEqual(fields(self.app_record).get('close'), '15,255')
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        self.assertTrue(os.path.exists(os.path.join(self.app, 'Editor.info')))
        self.assertEqual(self.copies_of(setup), [], 'the downloaded installer is deleted')
        self.assertTrue(self.engine_runs(), 'the installer ran')
        # Started again from its own folder.
        self.assertTrue(z.wait_until(lambda: self.desktop.exists('ZelkorSampleApp'), 30))
        # The hand-over to the plain agent beside it, which makes a new copy.
        self.assertTrue(self.logged('.. PostMessage(WM_DESTROY)'))
        self.assertTrue(z.wait_until(lambda: self.handed_over() and self.resident_runs(), 120,
                                     0.5))


class InformPageInAnyScript(unittest.TestCase):
    agent_name = 'ScrAgent.exe'
    scenario = 'agent_any_script_inform'

    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop(cls.scenario)
        cls.desktop.host(cls.agent_name, 'X_' + cls.agent_name)

    def setUp(self):
        _, _, folder = script_kit.system_of(self)
        agents.set_up_plain_agent(self, self.scenario, self.agent_name, agent_folder=folder)
        self.home = os.path.dirname(self.agent)
        self.original = os.path.join(self.home, 'Editor.original')
        z.pack('original', '--out', self.original, '--version', '1', '--probe-interval',
               '86400', '--text', 's35=Get it')
        self.marker = agents.fake_browser(self.folder)
        agents.start_clean(self.desktop, self.agent_name)

    def tearDown(self):
        agents.stop_resident(self.desktop, self.agent)
        self.server.stop()

    def test_western_system_shows_the_page(self):
        inform = os.path.join(self.served, 'News.txt')
        z.pack('token-file', '--token', 'publisher', '--out', inform, '--page-text',
               'Version 5 is out.')
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version', '5',
               '--base-url', self.server.url('upd'), '--inform-file', inform,
               '--inform-url', self.server.url('buy'))
        with self.desktop.lock():
            self.assertEqual(z.run(self.agent), 0)
            dialog = agents.INFORM_DIALOG
            self.assertTrue(z.wait_until(lambda: self.desktop.exists(dialog), 60))
            self.assertIn('Version 5 is out.', self.desktop.texts(dialog)['text'])
            self.assertTrue(self.desktop.press(dialog, 'Get it'))
            self.assertTrue(z.wait_until(lambda: not self.desktop.exists(dialog), 20))
        self.assertTrue(z.wait_until(
            lambda: kit.record_fields(self.original).get('VersionOriginal') == '5', 20))
        self.assertTrue(os.path.exists(os.path.join(self.home,
                                                    'X_' + self.agent_name + '.inform')))


if __name__ == '__main__':
    z.main()
