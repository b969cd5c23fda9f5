#!/usr/bin/env python3
"""A stop request is never lost under Wine: "/STOP=0 /TEST=0" makes the
resident agent post its quit on the tick that probes. An inform page met
by the pending quit goes away at once (not left on screen without its
text), is not counted as shown, and the agent stops; an update whose
program is to be asked to close ("Issue a Message Box") ends before
anything is shut down or run, without a box flickering while the program
runs, and the agent stops. A stop request reaches the agent while its
question is up (the box is owned by the agent's window): whatever the
answer, nothing is installed and the agent stops; and while it waits for
the program to end, which ends the wait and the update at once."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import agent_kit as agents  # noqa: E402
from update_kit import AGENT, TOKEN, UpdateScenario, log_texts  # noqa: E402

DIALOG = agents.INFORM_DIALOG
INFORM_AGENT = 'StopAgent.exe'


class StopDuringUpdate(UpdateScenario):
    scenario = 'agent_stop'

    def test_a_stop_ends_the_request_to_close_the_program(self):
        self.install_v1()
        app = self.start_app()
        page = os.path.join(self.served, 'News.txt')
        z.pack('token-file', '--token', TOKEN, '--out', page, '--page-text', 'Version 5 is out.')
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version', '5',
               '--stamp', '5', '--base-url', self.server.url('upd'), '--inform-file', page)
        with self.desktop.lock():
            self.start_agent()
            # While the first probe shows a page (its tick busy), an update
            # that asks the user to close the program, and the stop request
            # with a probe on the same tick.
            self.assertTrue(z.wait_until(lambda: self.desktop.exists(DIALOG), 90), 'no page')
            setup = self.release('Setup6.exe', 6, original=False)
            self.publish(setup, '--shutdown', 'message-box', '--stamp', '6', version=6)
            self.assertEqual(z.run(os.path.join(self.app, AGENT), '/STOP=0', '/TEST=0'), 0)
            self.assertTrue(self.desktop.close(DIALOG))
            stopped = z.wait_until(
                lambda: not os.path.exists(os.path.join(self.app, 'X_' + AGENT)), 90)
            self.assertTrue(stopped, 'the agent did not stop')
            self.assertFalse(self.desktop.exists(gui.BOX))
        self.assertEqual(self.update_results(), ['FALSE'])
        self.assertFalse(any('Shut Down Process() - START' in t for t in log_texts(self.log)))
        self.assertIsNone(app.poll(), 'the program was shut down')
        self.assertEqual(self.engine_runs()[1:], [], 'an installer ran')
        self.assertEqual(self.installed()['VersionOriginal'], '5')
        self.assertEqual(self.copies_of(setup), [], 'the installer stayed')


class StopWhileTheAgentWaits(UpdateScenario):
    scenario = 'agent_stop_waits'

    def stop_and_expect_the_end(self):
        stopped = z.wait_until(lambda: not os.path.exists(os.path.join(self.app, 'X_' + AGENT)),
                               60)
        self.assertTrue(stopped, 'the agent did not stop')
        self.assertFalse(self.desktop.exists(gui.BOX))
        self.assertEqual(self.update_results(), ['FALSE'])
        self.assertEqual(self.engine_runs()[1:], [], 'an installer ran')
        self.assertEqual(self.installed()['VersionOriginal'], '1')

    def test_a_stop_while_the_question_is_up(self):
        self.install_v1()
        self.publish(self.release('Setup2.exe', 2, original=False), '--confirm-download')
        with self.desktop.lock():
            self.start_agent()
            shown = self.desktop.wait_for_box(timeout=90)
            self.assertIn('Update Editor?', shown['text'])
            self.assertEqual(z.run(os.path.join(self.app, AGENT), '/STOP=0'), 0)
            # The user says yes after the stop: nothing is installed.
            self.answer('Update Editor?', '&Yes')
            self.stop_and_expect_the_end()

    def test_a_stop_while_waiting_for_the_program_to_end(self):
        self.install_v1()
        app = self.start_app()
        # No shutdown method: the agent waits for the user to end the program.
        self.publish(self.release('Setup2.exe', 2, original=False))
        self.start_agent()
        self.assertTrue(self.logged('Shut Down Process() - START', 90))
        self.assertEqual(z.run(os.path.join(self.app, AGENT), '/STOP=0'), 0)
        self.stop_and_expect_the_end()
        self.assertIsNone(app.poll(), 'the program was shut down')


class StopDuringInformPage(agents.InformScenario):
    scenario = 'agent_stop_inform'
    agent_name = INFORM_AGENT

    def test_a_stop_closes_the_page_and_the_agent_ends(self):
        self.publish_page(5, 'Version 5 is out.')
        with self.desktop.lock():
            self.assertEqual(z.run(self.agent, '/TEST=0'), 0)
            # While the first page is up (its tick busy), the next page and
            # the stop request with a probe on the same tick.
            self.assertTrue(z.wait_until(lambda: self.desktop.exists(DIALOG), 60), 'no page')
            self.publish_page(6, 'Version 6 is out.')
            self.assertEqual(z.run(self.agent, '/STOP=0', '/TEST=0'), 0)
            self.assertTrue(self.desktop.close(DIALOG))
            self.assertTrue(z.wait_until(lambda: self.version() == '5', 20))
            stopped = z.wait_until(lambda: not os.path.exists(self.copy), 90)
            self.assertFalse(self.desktop.exists(DIALOG), 'a page stayed on screen')
            self.assertTrue(stopped, 'the agent did not stop')
        self.assertEqual(self.inform_results(), ['TRUE', 'FALSE'])
        self.assertEqual(self.version(), '5')


if __name__ == '__main__':
    z.main()
