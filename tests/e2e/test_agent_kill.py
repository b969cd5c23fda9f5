#!/usr/bin/env python3
"""The update agent survives a kill under Wine (taskkill /F, as a user, a
management tool or a crash ends it). Killed while it downloads the new
installer or while the installer's engine runs, and started again, it
removes what the cut attempt left, offers the same publication again at
once (no re-ask wait), installs it and records its version. Killed in
the middle of a burst of descriptor rewrites (the monitor's command 13),
it leaves an installed descriptor that still holds every key."""
import glob
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import agent_kit as agents  # noqa: E402
import installer_kit as kit  # noqa: E402
from test_download_monitor import Monitor  # noqa: E402
from update_kit import AGENT, UpdateScenario  # noqa: E402
import zelkor_gui as gui  # noqa: E402

INSTALLER = 'X_' + AGENT + '.update.exe'


class KilledDuringAnUpdate(UpdateScenario):
    scenario = 'agent_kill'

    def leftovers(self):
        return sorted(n for n in os.listdir(self.app) if n.startswith(INSTALLER))

    def kill_agent(self):
        self.assertTrue(agents.end_by_force(self.desktop, AGENT), 'the agent survived')

    def restart_and_expect_v2(self, engine_runs):
        """The agent started again finishes the cut update by itself."""
        self.start_agent()
        self.assertEqual(self.wait_for_update_results(1, timeout=180), ['TRUE'])
        self.assertTrue(self.logged('cut short'))
        self.assertEqual(len(self.engine_runs()), engine_runs)
        installed = self.installed()
        self.assertEqual(installed['VersionOriginal'], '2')
        self.assertEqual(installed.get('UpdateInProgress', ''), '')
        self.assertEqual(installed['ProgramName'], 'Editor')
        self.assertEqual(self.leftovers(), [])

    def test_killed_while_downloading(self):
        self.install_v1()
        setup = self.release('Setup2.exe', 2, original=False)
        self.publish(setup)
        # A slow line: the download is still going when the kill comes.
        self.server.configure('upd/Setup2.exe', rate=20000)
        self.start_agent()
        self.assertTrue(z.wait_until(lambda: any(n != INSTALLER for n in self.leftovers()), 120,
                                     0.2), 'no partial download')
        self.kill_agent()
        self.assertNotEqual(self.leftovers(), [])
        self.assertEqual(self.installed()['VersionOriginal'], '1')
        self.server.configure('upd/Setup2.exe')
        self.restart_and_expect_v2(engine_runs=2)

    def test_killed_while_extracting(self):
        self.install_v1()
        module = [v for k, v in kit.read_record(self.record) if k == 'module'][-1]
        temp = os.path.dirname(kit.unix_path(module[:module.rindex('\\')]))
        self.publish(self.release('Setup2.exe', 2, original=False, data_bytes=60 << 20))
        self.start_agent()
        extracting = lambda: [d for d in glob.glob(os.path.join(temp, 'SETUP_*'))  # noqa: E731
                              if os.path.exists(os.path.join(d, 'data.bin'))]
        self.assertTrue(z.wait_until(extracting, 180, 0.05), 'no extraction seen')
        cut = extracting()
        # At once: the extraction and the engine's start follow each other
        # without a pause, quicker than a taskkill comes.
        self.assertEqual(z.kill_at_once(os.path.join(self.app, 'X_' + AGENT)), 1)
        self.kill_agent()
        self.assertEqual(len(self.engine_runs()), 1, 'the engine ran before the kill')
        self.restart_and_expect_v2(engine_runs=2)
        self.assertEqual([d for d in cut if os.path.exists(d)], [], 'the cut setup folder stayed')

    def test_killed_while_the_engine_runs(self):
        self.install_v1()
        self.publish(self.release('Setup2.exe', 2, original=False))
        self.start_agent(env={'ZELKOR_ENGINE_SLEEP_MS': '4000'})
        self.assertTrue(z.wait_until(lambda: len(self.engine_runs()) == 2, 120, 0.2),
                        'the engine did not run')
        module = [v for k, v in kit.read_record(self.record) if k == 'module'][-1]
        setup_folder = kit.unix_path(module[:module.rindex('\\')])
        self.kill_agent()
        # The engine outlives the agent and installs v2; nobody records it.
        exits = lambda: [v for k, v in kit.read_record(self.record) if k == 'exit']  # noqa: E731
        self.assertTrue(z.wait_until(lambda: len(exits()) == 2, 60, 0.2))
        self.assertEqual(self.installed()['VersionOriginal'], '1')
        self.restart_and_expect_v2(engine_runs=3)
        self.assertFalse(os.path.exists(setup_folder), 'the cut setup folder stayed')


class KilledDuringDescriptorWrites(unittest.TestCase):
    """Twenty kills, each in the middle of a burst of rewrites."""
    TRIALS = 20

    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop('agent_kill_writes')
        cls.desktop.host('KillAgent.exe', 'X_KillAgent.exe')

    def setUp(self):
        agents.set_up_plain_agent(self, 'agent_kill_writes', 'KillAgent.exe')
        self.original = os.path.join(self.folder, 'Editor.original')
        z.pack('original', '--out', self.original, '--version', '1', '--program-name', 'Editor',
               '--probe-interval', '-1', '--target-dir', 'C:\\Editor', '--text',
               's22=Look for updates of PROG_NAME?', '--text', 's21=Nothing new.')
        # A long descriptor: a writer that rewrites it in place is in the
        # middle of that most of the time.
        with open(self.original, 'ab') as f:
            f.write(b'[Notes]\r\n' + b''.join(b'note%d=line %d of the notes\r\n' % (i, i)
                                                for i in range(3000)))
        # Every key but the one the burst changes.
        self.expected = kit.record_fields(self.original)
        self.expected.pop('ReAskSecondsInterval', None)
        agents.start_clean(self.desktop, 'KillAgent.exe')

    def tearDown(self):
        agents.stop_resident(self.desktop, self.agent)
        self.server.stop()

    def test_every_key_survives_a_kill_mid_write(self):
        with Monitor(self.folder, '-') as monitor:
            window, message = monitor.lines()[0].split()[1:]
            announced = lambda: sum(l.startswith('50 ') for l in monitor.lines())  # noqa
            for trial in range(self.TRIALS):
                windows = announced()
                self.assertEqual(z.run(self.agent, '/WM_MSG=%s:%s' % (window, message)), 0)
                self.assertTrue(z.wait_until(
                    lambda: self.desktop.exists(agents.copy_class('KillAgent.exe')), 30))
                # The monitor relays to the window it last heard of: the
                # burst waits until the new copy has announced its own.
                self.assertTrue(z.wait_until(lambda: announced() > windows, 30))
                answered = lambda: sum(l.startswith('result 13') for l in monitor.lines())  # noqa
                before = answered()
                with open(monitor.out + '.send', 'w') as f:
                    f.write(''.join('13 %d\n' % (trial * 1000 + i) for i in range(400)))
                # Somewhere in the burst: after a few rewrites, a different
                # number each trial.
                self.assertTrue(z.wait_until(lambda: answered() >= before + 3 + trial, 60, 0.01),
                                'trial %d: %s' % (trial, monitor.lines()[-3:]))
                self.assertTrue(agents.end_by_force(self.desktop, 'KillAgent.exe'))
                values = kit.record_fields(self.original)
                for key, value in self.expected.items():
                    self.assertEqual(values.get(key), value, 'trial %d: %s' % (trial, key))
                self.assertIn('ReAskSecondsInterval', values, 'trial %d' % trial)


if __name__ == '__main__':
    z.main()
