#!/usr/bin/env python3
"""The update agent's setup folder under Wine. The agent names it as the
installer that installed it does (after its time stamp), so an update that
falls due while such an installer still runs finds the folder held: the
update then ends without running or recording anything (no box, nothing
extracted elsewhere), and the next probe offers the same publication again
and installs it once the folder is free; a probe that the user asked for
("/TEST=2") says why nothing was installed. After an update, whichever
way it ended, the agent lets the folder go: the same installer run by
hand works while the agent stays."""
import os
import sys

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import installer_kit as kit  # noqa: E402
from update_kit import AGENT, UpdateScenario  # noqa: E402


class AgentSetupFolder(UpdateScenario):
    scenario = 'agent_setup_folder'

    def installer_like_the_agent(self, name, agent=AGENT):
        """An installer whose setup folder is the agent's: built with the
        time stamp of the agent (`agent`, the program that runs)."""
        setup = os.path.join(self.folder, name, 'Holder.exe')
        os.makedirs(os.path.dirname(setup))
        payload = os.path.join(self.folder, name + '-payload')
        os.makedirs(payload)
        with open(os.path.join(payload, 'readme.txt'), 'w') as f:
            f.write('held\n')
        kit.build_installer(setup, payload)
        stamp = os.path.getmtime(os.path.join(self.app, agent))
        os.utime(setup, (stamp, stamp))
        return setup

    def hold_setup_folder(self):
        """Runs an installer with the agent's time stamp whose engine stays;
        returns it and its setup folder's lock file, once it holds it."""
        holder = self.installer_like_the_agent('holder')
        record = os.path.join(self.folder, 'holder.txt')
        process = z.start(holder, '/hide', env=kit.engine_env(record, sleep_ms=600000))
        self.processes.append(process)
        self.assertTrue(z.wait_until(lambda: kit.record_value(record, 'module'), 60))
        module = kit.record_value(record, 'module')
        lock = kit.unix_path(module[:module.rindex('\\')]) + '.LCK'
        self.assertTrue(os.path.exists(lock))
        return process, lock

    def test_an_update_waits_for_a_free_setup_folder(self):
        self.install_v1()
        self.publish(self.release('Setup2.exe', 2, original=False))
        holder, lock = self.hold_setup_folder()
        with self.desktop.lock():
            self.start_agent()
            self.assertTrue(z.wait_until(
                lambda: self.update_results() or self.desktop.exists(gui.BOX), 90, 0.2))
            box = self.desktop.texts(gui.BOX)
            self.assertIsNone(box, 'a box came up: %s' % (box and box['text']))
        self.assertEqual(self.update_results(), ['FALSE'])
        self.assertTrue(self.logged('Setup folder in use'))
        self.assertEqual(self.engine_runs()[1:], [], 'an installer ran')
        self.assertEqual(self.installed()['VersionOriginal'], '1')

        holder.kill()
        self.assertTrue(z.wait_until(lambda: not os.path.exists(lock), 30))
        self.assertEqual(z.run(os.path.join(self.app, AGENT), '/TEST=0'), 0)
        self.assertEqual(self.wait_for_update_results(2), ['FALSE', 'TRUE'])
        self.assertEqual(len(self.engine_runs()), 2)
        self.assertEqual(self.installed()['VersionOriginal'], '2')

    def test_a_probe_the_user_asked_for_says_the_folder_is_busy(self):
        self.install_v1()
        self.publish(self.release('Setup2.exe', 2, original=False))
        holder, _ = self.hold_setup_folder()
        with self.desktop.lock():
            process = z.start(os.path.join(self.app, AGENT), '/TEST=2')
            self.processes.append(process)
            self.answer('Look for updates of Editor?', '&Yes')
            shown = self.answer('another installation is in progress', '&OK')
            self.assertIn('Editor cannot be updated now', shown['text'])
        self.assertEqual(self.update_results(), ['FALSE'])
        self.assertEqual(self.engine_runs()[1:], [], 'an installer ran')

    def test_the_agent_lets_the_folder_go_after_an_update(self):
        self.install_v1()
        self.publish(self.release('Setup2.exe', 2, original=False))
        # The update's engine fails: the agent stays resident.
        self.start_agent(env={'ZELKOR_ENGINE_EXIT': '3', 'ZELKOR_ENGINE_COMPLETE': '0'})
        self.assertEqual(self.wait_for_update_results(1, timeout=120), ['FALSE'])
        self.assertEqual(len(self.engine_runs()), 2)
        self.assertTrue(self.resident_runs())
        # The failed update's engine installed a new agent beside the
        # copy that runs: the folder is named after the running copy.
        by_hand = self.installer_like_the_agent('by-hand', 'X_' + AGENT)
        env = kit.engine_env(self.record, complete=1)
        self.assertEqual(z.run(by_hand, '/hide', env=env, timeout=120), 0)
        self.assertEqual(len(self.engine_runs()), 3)
        self.assertTrue(self.resident_runs())


if __name__ == '__main__':
    z.main()
