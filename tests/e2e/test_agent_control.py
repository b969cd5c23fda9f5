#!/usr/bin/env python3
"""Controlling the resident agent under Wine: "/WM_MSG=" registers a
monitor, which hears 50 and 51 and then 40/41/42 around the probe's steps;
agent commands answer a monitor's SendMessage; "/TEST=2" gives an
interactive probe that says why nothing was done, and a copy made for it
stops after it; "/TRANSIENT=" reaches the copy; "/STOP=0" ends it."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import installer_kit as kit  # noqa: E402
import agent_kit as agents  # noqa: E402
from test_download_monitor import Monitor  # noqa: E402

AGENT = 'CtlAgent.exe'
COPY_CLASS = '.AutoUpdate.X_CtlAgent'


fields = kit.record_fields


class AgentControl(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop('agent_control')
        cls.desktop.host(AGENT, 'X_' + AGENT)

    def setUp(self):
        agents.set_up_plain_agent(self, 'agent_control', AGENT)
        z.pack('original', '--out', os.path.join(self.folder, 'Editor.original'), '--version',
               '1', '--program-name', 'Editor', '--probe-interval', '-1', '--text',
               's22=Look for updates of PROG_NAME?', '--text', 's21=Nothing new.')
        agents.start_clean(self.desktop, AGENT)

    def tearDown(self):
        agents.stop_resident(self.desktop, self.agent)
        self.server.stop()

    def resident_runs(self):
        return self.desktop.exists(COPY_CLASS)

    def publish(self, version, engine_exit=None):
        payload = os.path.join(self.folder, 'payload')
        os.makedirs(payload, exist_ok=True)
        setup = os.path.join(self.served, 'Setup%d.exe' % version)
        kit.build_installer(setup, payload, '--agent-token-text', 'publisher')
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version',
               str(version), '--base-url', self.server.url('upd'), '--installer', setup,
               '--shutdown', 'none')

    def test_monitor_hears_the_steps_and_commands_answer(self):
        self.publish(2)
        # The engine, started by the resident copy with its environment,
        # fails and leaves the completion atom: the agent does not hand over.
        env = kit.engine_env(os.path.join(self.folder, 'engine.txt'), exit_code=3, complete=0)
        self.assertEqual(z.run(self.agent, env=env), 0)
        self.assertTrue(z.wait_until(self.resident_runs, 30))
        with Monitor(self.folder, '-') as monitor:
            window, message = monitor.lines()[0].split()[1:]
            self.assertEqual(z.run(self.agent, '/WM_MSG=%s:%s' % (window, message)), 0)
            self.assertTrue(z.wait_until(lambda: '51 1125' in monitor.lines(), 20),
                            monitor.lines())
            self.assertEqual(z.run(self.agent, '/TEST=0'), 0)
            self.assertTrue(z.wait_until(lambda: '42 2' in monitor.lines(), 60),
                            monitor.lines())
            lines = monitor.lines()
            self.assertEqual(lines[1].split()[0], '50')
            self.assertEqual(lines[2:], ['51 1125', '40 1', '40 2', '41 1', '41 2', '42 1',
                                         '42 2'])
            original = os.path.join(self.folder, 'Editor.original')
            self.assertEqual(fields(original)['VersionOriginal'], '1')

            # The schedule is switched off again before the last probe time
            # goes back to 1000: a due probe at a tick would stamp it anew.
            commands = [(4, 0, 1), (5, 0, 2), (7, 0, 0), (8, 0, -1), (12, 3600, 0),
                        (8, 0, 3600), (12, -1, 0), (14, 1000, 0), (10, 0, 1000), (22, 256, 0),
                        (30, 100, 0), (99, 1, 0), (-3, 1, 0)]
            with open(monitor.out + '.send', 'w') as f:
                f.write(''.join('%d %d\n' % (c, a) for c, a, _ in commands))
            self.assertTrue(z.wait_until(
                lambda: sum(l.startswith('result') for l in monitor.lines()) == len(commands),
                20), monitor.lines())
            results = [l for l in monitor.lines() if l.startswith('result')]
            self.assertEqual(results, ['result %d %d %d' % c for c in commands])
            values = fields(original)
            self.assertEqual(values['ProbeSecondsInterval'], '-1')
            self.assertEqual(values['ProbeSecondsLast'], '1000')
            self.assertIn('__ProbeSecondsLast', values)

            # Just download: the descriptor comes again, nothing else runs.
            os.remove(os.path.join(self.folder, 'Editor.info'))
            with open(monitor.out + '.send', 'w') as f:
                f.write('32 0\n')
            self.assertTrue(z.wait_until(
                lambda: os.path.exists(os.path.join(self.folder, 'Editor.info')), 20))
            self.assertTrue(z.wait_until(lambda: monitor.lines()[-2:] == ['40 1', '40 2'], 30),
                            monitor.lines())
            self.assertEqual(fields(original)['ProbeSecondsLast'], '1000')

            # Stop at the next tick; the copy removes itself.
            self.assertEqual(z.run(self.agent, '/STOP=0'), 0)
            self.assertTrue(z.wait_until(lambda: not os.path.exists(self.copy), 30))
            self.assertTrue(z.wait_until(lambda: '43 0' in monitor.lines(), 30))

    def test_interactive_probe_reports_and_the_copy_stops(self):
        self.publish(1)  # not above the installed version
        with self.desktop.lock():
            process = z.start(self.agent, '/TEST=2')
            shown = self.desktop.wait_for_box(timeout=60)
            self.assertIn('Look for updates of Editor?', shown['text'])
            self.assertTrue(self.desktop.press(gui.BOX, '&Yes'))
            shown = self.desktop.wait_for_box(timeout=60)
            self.assertIn('Nothing new.', shown['text'])
            self.assertTrue(self.desktop.press(gui.BOX, '&OK'))
        self.assertEqual(process.wait(timeout=30), 0)
        # Made only for the test: it stops two ticks after its probe.
        self.assertTrue(z.wait_until(lambda: not os.path.exists(self.copy), 30))

    def test_transient_overrides_reach_the_copy(self):
        self.publish(1)
        with self.desktop.lock():
            # Override 0 asks before every probe, also a non-interactive one.
            self.assertEqual(z.run(self.agent, '/TRANSIENT=|1|255|255|255|255|255|',
                                   '/TEST=0'), 0)
            shown = self.desktop.wait_for_box(timeout=60)
            self.assertIn('Look for updates of Editor?', shown['text'])
            self.assertTrue(self.desktop.press(gui.BOX, '&No'))
        self.assertTrue(self.resident_runs())


if __name__ == '__main__':
    z.main()
