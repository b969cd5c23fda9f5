#!/usr/bin/env python3
"""The agent's process analyzer under Wine, driven through the test kit's
agent probe (which links the stub's Win32 layer) against the sample
application: found by full path, by name and by short path; its main window
wins the scoring over its hidden and tool windows; WM_CLOSE and the quit
message close it, a refusing one survives WM_CLOSE and is terminated; the
wait returns when it ends and honours its time limit."""
import os
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402

PROBE = z.testkit('agent_probe')
APP_NAME = 'Sample Application.exe'


fields = kit.record_fields


class SampleApp:
    """One running sample application in its own folder."""

    def __init__(self, folder, *args):
        self.exe = os.path.join(folder, APP_NAME)
        shutil.copy(z.testkit('sample_app'), self.exe)
        self.record = os.path.join(folder, 'app-record.txt')
        if os.path.exists(self.record):
            os.remove(self.record)
        self.process = z.start(self.exe, '/record=' + z.win_path(self.record), *args)
        if not z.wait_until(lambda: 'ready' in self.fields(), timeout=60):
            self.process.kill()
            raise AssertionError('the sample application did not start')
        self.pid = int(self.fields()['ready'])

    def fields(self):
        return fields(self.record) if os.path.exists(self.record) else {}

    def ended(self, timeout=20):
        return z.wait_until(lambda: self.process.process.poll() is not None, timeout=timeout)

    def stop(self):
        self.process.kill()


class ProcessAnalyzer(unittest.TestCase):
    def setUp(self):
        self.folder = z.work_dir('process_' + self._testMethodName)
        self.apps = []

    def tearDown(self):
        for app in self.apps:
            app.stop()

    def app(self, *args):
        app = SampleApp(self.folder, *args)
        self.apps.append(app)
        return app

    def probe(self, *args, timeout=60):
        result = os.path.join(self.folder, 'probe.txt')
        if os.path.exists(result):
            os.remove(result)
        self.assertEqual(z.run(PROBE, z.win_path(result), *args, timeout=timeout), 0)
        return fields(result)

    def test_found_by_full_path_name_and_short_path(self):
        app = self.app()
        path = z.win_path(app.exe)
        short = self.probe('short', path)['short']
        self.assertNotEqual(short.lower(), path.lower())
        self.assertTrue(short.upper().endswith('.EXE') and '~' in short, short)
        for wanted, mode, method in [(path, 'path', 'psapi'), (path.upper(), 'path', 'auto'),
                                     ('  ' + path + ' ', 'path', 'psapi'),
                                     (APP_NAME, 'name', 'psapi'),
                                     (APP_NAME.lower(), 'name', 'toolhelp'),
                                     (short, 'path', 'psapi')]:
            with self.subTest(wanted=wanted, method=method):
                self.assertEqual(int(self.probe('find', wanted, mode, method)['pid']), app.pid)
        # A bare name never matches a search by path only.
        self.assertEqual(self.probe('find', APP_NAME, 'path', 'psapi')['pid'], '0')
        self.assertEqual(self.probe('find', self.folder + '\\Other.exe', 'name', 'psapi')['pid'],
                         '0')
        self.assertEqual(self.probe('running', '"%s"' % path)['running'], '1')
        self.assertEqual(self.probe('running', 'NotRunning.exe')['running'], '0')

    def test_main_window_wins_over_hidden_and_tool_windows(self):
        app = self.app()
        self.assertEqual(self.probe('main-window', z.win_path(app.exe), 'path')['class'],
                         'ZelkorSampleApp')
        # The quoted text is used as given here: nothing is found.
        self.assertEqual(self.probe('main-window', '"%s"' % z.win_path(app.exe), 'path')['class'],
                         '')

    def test_close_message_closes_and_wait_returns_when_it_ends(self):
        app = self.app()
        path = z.win_path(app.exe)
        self.assertEqual(self.probe('close', path, 'path')['result'], '1')
        self.assertTrue(app.ended())
        self.assertEqual(app.fields().get('close'), '15,255')
        self.assertEqual(self.probe('running', path)['running'], '0')
        self.assertEqual(self.probe('close', path, 'path')['result'], '0')

    def test_quit_message_ends_the_loop(self):
        app = self.app()
        self.assertEqual(self.probe('quit', z.win_path(app.exe), 'path')['result'], '1')
        self.assertTrue(app.ended())
        self.assertEqual(app.fields().get('quit'), '15,255')

    def test_end_of_session_ends_it_unless_it_refuses(self):
        wm_endsession = '22'
        app = self.app()
        path = z.win_path(app.exe)
        self.assertEqual(self.probe('post', path, 'path', wm_endsession, '1', '0')['result'], '1')
        self.assertTrue(app.ended())
        self.assertEqual(app.fields().get('endsession'), '1')
        refusing = self.app('/refuse')
        self.assertEqual(self.probe('post', path, 'path', wm_endsession, '1', '0')['result'], '1')
        self.assertTrue(z.wait_until(lambda: 'endsession' in refusing.fields()))
        self.assertFalse(refusing.ended(timeout=2))

    def test_refusing_app_survives_close_and_is_terminated(self):
        app = self.app('/refuse')
        path = z.win_path(app.exe)
        self.assertEqual(self.probe('close', path, 'path')['result'], '1')
        self.assertTrue(z.wait_until(lambda: 'close' in app.fields()))
        self.assertFalse(app.ended(timeout=2))
        # The wait gives up at its limit while the program still runs.
        limit = 2500
        elapsed = int(self.probe('wait', path, str(limit))['elapsed'])
        self.assertGreaterEqual(elapsed, limit)
        self.assertIsNone(app.process.process.poll())
        self.assertEqual(self.probe('terminate', APP_NAME, 'name')['result'], '1')
        self.assertTrue(app.ended())
        self.assertEqual(self.probe('terminate', path, 'path')['result'], '0')

    def test_wait_without_limit_returns_when_the_program_ends(self):
        app = self.app('/refuse')
        path = z.win_path(app.exe)
        result = os.path.join(self.folder, 'wait.txt')
        waiter = z.start(PROBE, z.win_path(result), 'wait', '"%s"' % path, '0')
        time.sleep(3)
        self.assertIsNone(waiter.poll(), 'the wait ended while the program ran')
        app.stop()
        self.assertEqual(waiter.wait(timeout=30), 0)
        self.assertGreaterEqual(int(fields(result)['elapsed']), 2000)
        # A program that does not run: the wait returns after its first second.
        elapsed = int(self.probe('wait', path, '0')['elapsed'])
        self.assertLess(elapsed, 10000)


if __name__ == '__main__':
    z.main()
