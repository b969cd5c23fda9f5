#!/usr/bin/env python3
"""The stub window destroyed while the installer run works, under Wine: the
extraction stops, nothing is run, the setup folder is gone and the exit code
is 1602. The run is held mid-extraction by the box of a file that cannot be
saved (a file named like a folder extracted before it)."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402

AFTER = 'zk-closed-after.txt'
INSIDE = 'zk-closed-inside.txt'


def files_named(root, names):
    return [os.path.join(folder, f) for folder, _, files in os.walk(root)
            for f in files if f in names]


class WindowClosed(unittest.TestCase):
    def test_closing_the_window_mid_extraction_runs_nothing(self):
        folder = z.work_dir('window_closed')
        desktop = gui.Desktop('zk-closed')
        notes = os.path.join(folder, 'notes.txt')
        with open(notes, 'w') as f:
            f.write('notes\n')
        exe = os.path.join(folder, 'run', desktop.installer)
        os.makedirs(os.path.dirname(exe))
        z.pack('build', '--stub', z.STUB, '--out', exe, '--add', kit.ENGINE + '=setup.exe',
               '--run', 'setup.exe', '--add', notes + '=zk\\' + INSIDE, '--add', notes + '=zk',
               '--add', notes + '=' + AFTER)
        record = os.path.join(folder, 'engine.rec')
        with z.TraceViewer(folder) as viewer:
            with gui.Installer(desktop, exe, record, engine_exit=7) as run:
                box = run.wait_for_box()
                self.assertIn('Unable to save Extracted File!', box['text'])
                # The first close request only stops a download; the second
                # destroys the window.
                for _ in range(2):
                    self.assertTrue(desktop.close(z.win_path(exe)))
                if desktop.exists(gui.BOX):
                    desktop.press(gui.BOX, 'OK')
                self.assertEqual(run.wait(), z.USER_CANCELLED)
                self.assertIsNone(run.engine_lines())
        self.assertNotIn('WinExec(Setup.exe)', viewer.text())
        prefix = z.wine_env()['WINEPREFIX']
        self.assertEqual(files_named(os.path.join(prefix, 'drive_c'), {AFTER, INSIDE}), [])


if __name__ == '__main__':
    z.main()
