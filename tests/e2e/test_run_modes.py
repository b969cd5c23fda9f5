#!/usr/bin/env python3
"""The entry under Wine: start and end lines in the trace, the run-mode
choice, the single-instance test and the agent's debug log."""
import os
import re
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402

AGENT = ['--auto-update-prog', '--agent-name', 'agent.exe', '--unsigned']


def build(path, *options):
    """An agent, or an installer without files and so without a run entry."""
    if '--auto-update-prog' not in options:
        options += ('--no-run-entry',)
    z.pack('build', '--stub', z.STUB, '--out', path, *options)
    return path


def run_mode(viewer, pid=None):
    modes = re.findall(r'^(\d+) ==== RunMode=(\w+)$', viewer.text(), re.M)
    return [m for p, m in modes if pid is None or p == pid]


# An installer without files ends without running anything.
NOTHING_TO_RUN = z.SETUP_FAILED


def agent_class(name):
    """The window class of an agent program of that file name."""
    return '.AutoUpdate.' + os.path.splitext(name)[0]


class EntryTrace(unittest.TestCase):
    def test_start_and_end_lines_frame_the_run(self):
        folder = z.work_dir('entry_trace')
        setup = build(os.path.join(folder, 'setup.exe'))
        with z.TraceViewer(folder) as viewer:
            self.assertEqual(z.run(setup, '/hide', '/X=a/b'), NOTHING_TO_RUN)
        messages = viewer.messages()
        self.assertTrue(messages)
        self.assertEqual({channel for channel, _ in messages}, {2})
        lines = viewer.lines()
        start = re.match(r'^(\d+) ==== STUB START ====> (.*)<$', lines[0])
        self.assertIsNotNone(start, lines[0])
        pid, command_line = start.groups()
        self.assertTrue(command_line.endswith(' /hide /X=a/b'), command_line)
        self.assertIn('setup.exe', command_line)
        # Which stub and which file: the first thing an administrator's log needs.
        self.assertRegex(lines[1], '^%s Zelkor [0-9.]+: .*setup\\.exe$' % pid)
        self.assertEqual(lines[2], pid + ' ==== ThisIs_AutoUpdateProg=FALSE')
        self.assertIn(pid + ' ==== RunMode=Setup', lines)
        end = lines.index('%s ==== STUB END ====> %s<' % (pid, command_line))
        # The end line, then an empty line, and nothing after it.
        self.assertEqual(lines[end + 1:], ['', ''])


def stop_resident_copy(plain_agent):
    """The plain agent leaves its "X_" copy running: stop it, and wait
    until it has removed itself."""
    copy = os.path.join(os.path.dirname(plain_agent), 'X_' + os.path.basename(plain_agent))
    # A stop posted before the copy has made its window is lost: repeat it.
    for _ in range(10):
        if not z.wait_until(lambda: os.path.exists(copy), 3):
            return
        z.run(plain_agent, '/STOP=0')
        if z.wait_until(lambda: not os.path.exists(copy), 5):
            return
    raise AssertionError('the copy did not stop')


class RunModeTable(unittest.TestCase):
    def test_installer_and_agent_names(self):
        folder = z.work_dir('run_mode_names')
        cases = [
            ('setup.exe', [], 'Setup', NOTHING_TO_RUN),
            ('agent.exe', AGENT, 'AgentLauncher', 0),
            ('X_agent.exe', AGENT, 'ResidentAgent', None),
            ('other.exe', AGENT, 'Setup', None),
        ]
        for name, options, expected, exit_status in cases:
            with self.subTest(name=name):
                sub = os.path.join(folder, expected + '-' + name)
                os.makedirs(sub)
                exe = build(os.path.join(sub, name), *options)
                with z.TraceViewer(sub) as viewer:
                    process = z.start(exe)
                    if exit_status is None:
                        # An agent stays in its timer loop until it is closed.
                        self.assertTrue(z.wait_for_window(agent_class(name)))
                        self.assertIsNone(process.poll(), 'the agent loop ended early')
                        z.close_windows_of(name, process)
                    self.assertEqual(process.wait(timeout=60), exit_status or 0)
                    if expected == 'AgentLauncher':
                        stop_resident_copy(exe)
                self.assertEqual(run_mode(viewer)[:1], [expected])
                if expected == 'ResidentAgent':
                    # The resident copy removes itself once it has ended.
                    self.assertTrue(z.wait_until(lambda: not os.path.exists(exe)))

    def test_spanned_media_levels(self):
        folder = z.work_dir('run_mode_span')
        cases = [([], 'SpanRelaunch'), (['/SpanCdLvl=1'], 'SpanRelaunch'),
                 (['/SpanCdLvl=abc'], 'SpanRelaunch'), (['/SpanCdLvl=2'], 'Setup')]
        for args, expected in cases:
            with self.subTest(args=args):
                sub = os.path.join(folder, 'level-' + (args[0][11:] if args else 'none'))
                temp = os.path.join(sub, 'tmp')
                os.makedirs(temp)
                # A spanned set without files: volume 1 holds nothing to run.
                exe = build(os.path.join(sub, 'setup.exe'), '--disk-size', '1000000')
                with z.TraceViewer(sub) as viewer:
                    status = kit.run_raw(' '.join(['"%s"' % z.win_path(exe)] + args),
                                         temp=z.win_path(temp))
                    first = re.match(r'^(\d+) ', viewer.text()).group(1)
                    if expected == 'SpanRelaunch':
                        self.assertEqual(status, 0)
                        # The copy runs as level 2, whatever level 1 was given.
                        self.assertTrue(z.wait_until(lambda: len(run_mode(viewer)) == 2))
                        copy = [p for p, _ in re.findall(r'^(\d+) ==== RunMode=(\w+)$',
                                                         viewer.text(), re.M) if p != first]
                        self.assertEqual(run_mode(viewer, copy[0]), ['Setup'])
                        self.assertEqual(kit.wait_process(copy[0]), NOTHING_TO_RUN)
                    else:
                        self.assertEqual(status, NOTHING_TO_RUN)
                self.assertEqual(run_mode(viewer, first), [expected])
                self.assertTrue(z.wait_until(lambda: not os.listdir(temp), 30), os.listdir(temp))

    def test_level_two_copy_removes_itself_and_its_folder(self):
        # Level 2 means "the copy in the temporary folder": also without the
        # spanned-media flag the run ends by removing the copy and its folder.
        folder = z.work_dir('run_mode_span2')
        copy_folder = os.path.join(folder, 'copy')
        os.makedirs(copy_folder)
        exe = build(os.path.join(copy_folder, 'setup.exe'))
        with z.TraceViewer(folder) as viewer:
            self.assertEqual(z.run(exe, '/SpanCdLvl=2'), NOTHING_TO_RUN)
        self.assertEqual(run_mode(viewer), ['Setup'])
        self.assertTrue(z.wait_until(lambda: not os.path.exists(copy_folder)),
                        os.listdir(copy_folder) if os.path.exists(copy_folder) else '')


class SingleInstance(unittest.TestCase):
    def test_second_start_from_the_same_path_does_nothing_and_says_so(self):
        folder = z.work_dir('single_instance')
        payload = os.path.join(folder, 'payload')
        os.makedirs(payload)
        exe = os.path.join(folder, 'setup.exe')
        kit.build_installer(exe, payload)
        record = os.path.join(folder, 'engine.rec')
        # The first installer waits in its message loop for an engine that
        # takes its time.
        env = kit.engine_env(record, sleep_ms=6000)
        with z.TraceViewer(folder) as viewer:
            first = z.start(exe, env=env)
            self.assertTrue(z.wait_until(lambda: kit.record_value(record, 'commandline')))
            # Another installation is in progress.
            self.assertEqual(z.run(exe, '/second', env=env), 1618)
            self.assertEqual(first.wait(timeout=60), 0)
        text = viewer.text()
        second = re.search(r'^(\d+) ==== STUB START ====> .*/second<$', text, re.M).group(1)
        self.assertEqual(run_mode(viewer, second), ['AlreadyRunning'])
        second_lines = [l for l in viewer.lines() if l.startswith(second + ' ')]
        self.assertEqual(len(second_lines), 6, second_lines)
        self.assertIn(' ==== STUB START ====> ', second_lines[0])
        self.assertEqual(second_lines[4], second + ' Exit code 1618')
        self.assertIn(' ==== STUB END ====> ', second_lines[5])
        self.assertEqual([k for k, _ in kit.read_record(record)].count('commandline'), 1)


class AgentStartDelay(unittest.TestCase):
    def test_the_delay_holds_wherever_the_agent_tick_runs(self):
        # The resident copy, and an agent file stored under another name,
        # which still ticks for the agent: "/SleepX=6" starts the count at -6.
        folder = z.work_dir('agent_start_delay')
        for name in ('X_agent.exe', 'other.exe'):
            with self.subTest(name):
                sub = os.path.join(folder, os.path.splitext(name)[0])
                os.makedirs(sub)
                exe = build(os.path.join(sub, name), *AGENT)
                with z.TraceViewer(sub) as viewer:
                    process = z.start(exe, '/SleepX=6')
                    try:
                        self.assertTrue(z.wait_until(
                            lambda: len(tick_counts(viewer)) >= 2, z.FIRST_WINDOW_S))
                        z.close_windows_of(name, process)
                        self.assertEqual(process.wait(timeout=60), 0)
                    finally:
                        process.kill()
                self.assertEqual(tick_counts(viewer)[:2], ['-5', '-4'])


def tick_counts(viewer):
    """The agent's tick counts traced so far (none while a record is half
    written)."""
    try:
        text = viewer.text()
    except ValueError:
        return []
    return re.findall(r'^\d+ AutoUpdateTimerCount=(-?\d+)$', text, re.M)


# The agent's log has the run log's form: the local time with milliseconds
# in front of every line, UTF-8, CR LF.
LOG_LINE = re.compile(r'^\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} (.*)$')
# A step of the agent: the process id, the prefix, the text.
LOG_STEP = re.compile(r'^(\d+)(   | X )(.*)$')


class DebugLog(unittest.TestCase):
    def log_lines(self, path):
        """The lines after their time: trace lines and the agent's steps."""
        with open(path, 'rb') as f:
            data = f.read().decode('utf-8')
        self.assertTrue(data.endswith('\r\n'))
        lines = data[:-2].split('\r\n')
        parsed = [LOG_LINE.match(line) for line in lines]
        self.assertTrue(all(parsed), lines)
        return [m.group(1) for m in parsed]

    def log_messages(self, path):
        steps = [LOG_STEP.match(line) for line in self.log_lines(path)]
        return [(m.group(2), m.group(3)) for m in steps if m]

    def test_agent_with_log_flag_writes_the_log_beside_the_program(self):
        folder = z.work_dir('debug_log')
        exe = build(os.path.join(folder, 'agent.exe'), *AGENT, '--agent-log')
        self.assertEqual(z.run(exe, '/TEST=1'), 0)
        # The copy made for the test probes, stops two ticks later and
        # removes itself; it marks its own lines.
        copy = os.path.join(folder, 'X_agent.exe')
        self.assertTrue(z.wait_until(lambda: not os.path.exists(copy), 60))
        log = os.path.join(folder, 'X_agent.log')
        messages = self.log_messages(log)
        self.assertEqual({prefix for prefix, _ in messages}, {'   ', ' X '})
        # The trace's lines are there too, as in a run's log.
        lines = self.log_lines(log)
        for pattern in (r'^\d+ ==== STUB START ====> .* /TEST=1<$',
                        r'^\d+ Zelkor \d+\.\d+\.\d+: %s$' % re.escape(z.win_path(exe)),
                        r'^\d+ ==== RunMode=AgentLauncher$', r'^\d+ ==== RunMode=ResidentAgent$'):
            self.assertTrue(any(re.search(pattern, line) for line in lines), pattern)
        texts = [t for prefix, t in messages if prefix == '   ']
        self.assertEqual(texts[0], '')
        self.assertEqual(texts[1], '=== START === ' + z.win_path(exe))
        self.assertTrue(texts[2].startswith('CommandLine=') and texts[2].endswith(' /TEST=1'))
        self.assertEqual(texts[3:7], ['DoRunStubWin() --- Start', 'X_ExeIsRunning=FALSE',
                                      'ThisIs_Plain_AutoUpdate_Exe=TRUE',
                                      'ThisIs_X_AutoUpdate_Exe=FALSE'])
        self.assertEqual(texts[-3:], ['DoRunStubWin() --- End',
                                      '=== EXIT === ' + z.win_path(exe), ''])

    def test_resident_copy_marks_its_lines(self):
        folder = z.work_dir('debug_log_resident')
        exe = build(os.path.join(folder, 'X_agent.exe'), *AGENT, '--agent-log')
        log = os.path.join(folder, 'X_agent.log')
        with z.TraceViewer(folder) as viewer:
            process = z.start(exe)
            self.assertTrue(z.wait_for_window(agent_class('X_agent.exe')))
            self.assertIsNone(process.poll(), 'the agent loop ended early')
            # Ticks are traced, but a log that grew at every tick would
            # fill the disk of a machine that never restarts.
            self.assertTrue(z.wait_until(lambda: len(tick_counts(viewer)) >= 3, 60))
            z.close_windows_of('X_agent.exe', process)
            self.assertEqual(process.wait(timeout=60), 0)
        self.assertTrue(os.path.exists(log))
        self.assertEqual([line for line in self.log_lines(log) if 'TimerCount' in line], [])
        messages = self.log_messages(log)
        self.assertEqual({prefix for prefix, _ in messages}, {' X '})
        texts = [t for _, t in messages]
        for step in ('CheckTestMode', 'WinMain', 'DeleteMySelf'):
            self.assertIn(step, texts)

    def test_no_log_without_the_flag_or_for_an_installer(self):
        # Both runs must have happened: an absent log proves nothing alone.
        folder = z.work_dir('debug_log_off')
        cases = [('agent.exe', AGENT, 'AgentLauncher', 0),
                 ('setup.exe', ['--agent-log'], 'Setup', NOTHING_TO_RUN)]
        for name, options, mode, exit_code in cases:
            with self.subTest(name):
                sub = os.path.join(folder, mode)
                os.makedirs(sub)
                exe = build(os.path.join(sub, name), *options)
                with z.TraceViewer(folder) as viewer:
                    self.assertEqual(z.run(exe), exit_code)
                    if mode == 'AgentLauncher':
                        stop_resident_copy(exe)
                self.assertEqual(run_mode(viewer)[:1], [mode])
                # The resident copy may have probed and stamped its descriptor
                # before it was stopped; only a log would be wrong here.
                files = os.listdir(sub)
                self.assertIn(name, files)
                self.assertEqual([f for f in files if f.lower().endswith('.log')], [])


if __name__ == '__main__':
    z.main()
