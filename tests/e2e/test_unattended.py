#!/usr/bin/env python3
"""Unattended runs ("/quiet") under Wine: nothing waits for a person. A
damaged or truncated package ends by itself with 1620, a temporary drive
too short for the package with 1602, a temporary drive that fills while the
files are written, or a stored name Windows cannot take, with 1603 and
nothing run, each with the text it would have shown in the trace and no
box; a sound package runs its engine hidden, without the ask-before-extract
question. A hidden run ("/hide") on a drive that fills ends by itself too."""
import contextlib
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402

ENGINE_EXIT = 7
BAD_CRC = ('Unattended: Error: Bad CRC!<P>This indicates that your setup file might be '
           'corrupted...')
DISK_FULL = 'Disk full'  # Wine's text for ERROR_DISK_FULL
SHORT_SPACE = 'Unattended, No: Confirm: Limited Free Space on your Temp Drive! (C:)<P>'
desktop = None


def setUpModule():
    global desktop
    desktop = gui.Desktop('zk-quiet')


def flip_middle(data, stub_size):
    data[stub_size + (len(data) - stub_size) // 2] ^= 0xFF
    return data


def cut_middle(data, stub_size):
    return data[:stub_size + (len(data) - stub_size) // 2]


def cut_last_byte(data, stub_size):
    return data[:-1]


class Unattended(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('unattended')
        cls.payload = os.path.join(cls.folder, 'payload')
        cls.files = kit.make_payload(cls.payload)

    def installer(self, name, *options, edit=None, payload=None):
        folder = os.path.join(self.folder, name)
        os.makedirs(folder)
        exe = os.path.join(folder, desktop.installer)
        kit.build_installer(exe, payload or self.payload, *options)
        if edit:
            with open(exe, 'rb') as f:
                data = edit(bytearray(f.read()), os.path.getsize(z.STUB))
            with open(exe, 'wb') as f:
                f.write(data)
        return folder, exe

    @contextlib.contextmanager
    def small_drive(self, name):
        """A 1 MB file system at C:\\`name`, the roomiest drive; yields
        its Windows name."""
        small = os.path.join(z.wine_env()['WINEPREFIX'], 'drive_c', name)
        os.makedirs(small, exist_ok=True)
        if subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=1m', 'tmpfs', small],
                          capture_output=True).returncode != 0:
            self.skipTest('no small file system can be mounted here')
        try:
            yield 'C:\\' + name
        finally:
            subprocess.run(['umount', small])

    def run_quiet(self, folder, exe, *args, temp=None, switch='/quiet'):
        """Runs `exe /quiet` (or `switch`) on the scenario's desktop, where
        any box it showed would wait; returns (exit code, trace text)."""
        record = os.path.join(folder, 'engine.rec')
        env = kit.engine_env(record, exit_code=ENGINE_EXIT)
        with desktop.lock(), desktop.trace_viewer(folder) as viewer:
            os.utime(exe, (desktop.stamp, desktop.stamp))
            process = z.start(exe, switch, *args, env=env, temp=temp, desktop=desktop.name)
            try:
                # A box would keep it waiting until the runner is killed.
                code = process.wait(timeout=2 * z.FIRST_WINDOW_S)
            finally:
                process.kill()
            self.assertFalse(desktop.exists(gui.BOX))
        return code, viewer.text(), record

    def test_a_damaged_or_truncated_package_ends_by_itself(self):
        for name, edit in (('flipped', flip_middle), ('cut-mid-package', cut_middle),
                           ('cut-last-byte', cut_last_byte)):
            with self.subTest(name):
                folder, exe = self.installer(name, edit=edit)
                code, trace, record = self.run_quiet(folder, exe)
                self.assertEqual(code, z.PACKAGE_INVALID)
                self.assertIn(BAD_CRC, trace)
                self.assertFalse(os.path.exists(record), 'the engine ran')

    def test_a_sound_package_runs_its_engine_hidden_without_asking(self):
        folder, exe = self.installer('sound', '--ask-before-extract')
        code, trace, record = self.run_quiet(folder, exe)
        self.assertEqual(code, ENGINE_EXIT)
        self.assertEqual(kit.record_value(record, 'show'), '0')
        self.assertIn(' /quiet ', kit.record_value(record, 'commandline'))
        self.assertIn('========= ForegroundOp=FALSE ==========', trace)
        self.assertNotIn('Unattended', trace)

    def test_a_short_temporary_drive_ends_the_run_answered_no(self):
        # The temporary folder is a 1 MB file system on drive C:, the
        # roomiest drive, so the run cannot move elsewhere; the package says
        # it needs 64 MB.
        with self.small_drive('zk-quiet-short') as temp:
            folder, exe = self.installer('short', '--space-table', ','.join(['67108864'] * 9))
            log = os.path.join(folder, 'run.log')
            code, trace, record = self.run_quiet(folder, exe, '/log=%s' % z.win_path(log),
                                                 temp=temp)
        self.assertEqual(code, z.USER_CANCELLED)
        self.assertIn(SHORT_SPACE, trace)
        self.assertFalse(os.path.exists(record), 'the engine ran')
        # The run's log says why, with the figures.
        with open(log, 'rb') as f:
            text = f.read().decode('utf-8')
        self.assertRegex(text, r'\d+ Short of room: C:\\zk-quiet-short\\SETUP_\d+\\? needs '
                               r'67108864 bytes, has \d+\r\n')
        self.assertIn(SHORT_SPACE, text)
        self.assertRegex(text, r'\d+ Exit code 1602\r\n')

    def full_drive_installer(self, name, space_needed):
        """An installer of 1.6 MB of random files, its space table saying
        `space_needed` bytes."""
        payload = os.path.join(self.folder, name + '-payload')
        os.makedirs(payload)
        for number in range(4):
            with open(os.path.join(payload, 'part%d.bin' % number), 'wb') as f:
                f.write(os.urandom(400 * 1024))
        return self.installer(name, '--space-table', ','.join([str(space_needed)] * 9),
                              payload=payload)

    def test_a_temporary_drive_that_fills_midway_runs_nothing(self):
        # The package says it needs next to nothing; the 1 MB file system
        # under the temporary folder fills while its files are written. The
        # files are written behind the extraction: the failure is still
        # named, and the engine never runs, whichever file failed.
        with self.small_drive('zk-quiet-full') as temp:
            folder, exe = self.full_drive_installer('full', 1)
            code, trace, record = self.run_quiet(folder, exe, temp=temp)
            self.assertEqual(os.listdir(kit.unix_path(temp)), [])
        self.assertEqual(code, z.SETUP_FAILED)
        self.assertRegex(trace, r'Unattended: [^:]*: [^<]*\\part[123]\.bin<P><P>Unable to save '
                                r'Extracted File!<P><P>')
        self.assertFalse(os.path.exists(record), 'the engine ran')

    def test_a_hidden_run_on_a_drive_that_fills_ends_by_itself(self):
        # "/hide" asks no free-space question: the files go to the short
        # drive, which fills. The notice says why with the drive's figures,
        # goes to the trace, and the run ends with 1603.
        with self.small_drive('zk-hide-full') as temp:
            folder, exe = self.full_drive_installer('hide-full', 67108864)
            code, trace, record = self.run_quiet(folder, exe, temp=temp, switch='/hide')
            self.assertEqual(os.listdir(kit.unix_path(temp)), [])
        self.assertEqual(code, z.SETUP_FAILED)
        notice = re.search(r'^\d+ Hidden, not shown: .*\\part[123]\.bin<P><P>Unable to save '
                           r'Extracted File!<P><P>(.*)<P>  Data Size: <T>(\d+) Bytes<P>  File Size:  '
                           r'<T>(\d+) Bytes<P>  Bytes Free: <T>(\d+) Bytes$', trace, re.M)
        self.assertIsNotNone(notice, trace)
        self.assertEqual(notice.group(1), DISK_FULL, notice.group(0))
        self.assertLess(int(notice.group(4)), int(notice.group(2)))
        self.assertFalse(os.path.exists(record), 'the engine ran')

    def test_a_stored_name_windows_cannot_take_runs_nothing(self):
        # 300 characters in one name: no Windows file system takes it. The
        # file is written after the engine, which never runs; the setup
        # folder goes.
        payload = os.path.join(self.folder, 'long-payload')
        os.makedirs(payload)
        with open(os.path.join(payload, 'a.txt'), 'wb') as f:
            f.write(b'a')
        folder = os.path.join(self.folder, 'long')
        os.makedirs(folder)
        exe = os.path.join(folder, desktop.installer)
        temp = os.path.join(folder, 'tmp')
        os.makedirs(temp)
        long_name = 'n' * 296 + '.txt'
        kit.build_installer(exe, payload, '--add', os.path.join(payload, 'a.txt') + '=' + long_name)
        code, trace, record = self.run_quiet(folder, exe, temp=z.win_path(temp))
        self.assertEqual(code, z.SETUP_FAILED)
        self.assertIn('\\%s<P><P>Unable to save Extracted File!<P><P>' % long_name, trace)
        self.assertIn(' Not every file could be written: nothing is run', trace)
        self.assertFalse(os.path.exists(record), 'the engine ran')
        self.assertEqual(os.listdir(temp), [])


if __name__ == '__main__':
    z.main()
