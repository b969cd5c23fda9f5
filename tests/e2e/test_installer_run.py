#!/usr/bin/env python3
"""The installer run under Wine: extraction, the engine's command line, its
exit code, the completion atom, the last dialog, hidden runs and the move to
a roomier drive."""
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as zgui  # noqa: E402


class InstallerRun(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('installer_run')
        cls.payload = os.path.join(cls.folder, 'payload')
        cls.files = kit.make_payload(cls.payload)

    def installer(self, name, *options, tail=''):
        folder = os.path.join(self.folder, name)
        os.makedirs(folder)
        exe = os.path.join(folder, 'setup.exe')
        kit.build_installer(exe, self.payload, *options, tail=tail)
        return folder, exe

    def test_files_arrive_whole_and_the_engine_gets_its_command_line(self):
        folder, exe = self.installer('main', tail='/InstallTo="%s"' % z.win_path(
            os.path.join(self.folder, 'main', 'installed')))
        blocks = z.pack('inspect', '--blocks', exe)
        self.assertIn(' stored ', blocks)
        self.assertIn(' zlib ', blocks)
        self.assertGreater(blocks.count('name="bin\\\\large.bin"'), 1, 'large.bin is split')

        record = os.path.join(folder, 'engine.rec')
        with z.TraceViewer(folder) as viewer:
            status = kit.run_raw('"%s" /Custom=1' % z.win_path(exe),
                                 kit.engine_env(record, exit_code=7))
        self.assertEqual(status, 7)

        command_line = kit.record_value(record, 'commandline')
        module = kit.record_value(record, 'module')
        setup_folder = module[:module.rindex('\\')]
        self.assertRegex(setup_folder, r'\\SETUP_\d+$')
        self.assertEqual(
            re.sub(r'/TH_ID=_\d+', '/TH_ID=_N', command_line),
            '"%s\\setup.exe" /Custom=1 /InstallTo="%s" /TH_ID=_N /OriginExe="%s"' %
            (setup_folder, z.win_path(os.path.join(folder, 'installed')), z.win_path(exe)))
        self.assertEqual(kit.record_value(record, 'show'), '5')  # shown
        self.assertFalse(os.path.exists(kit.unix_path(setup_folder)), 'setup folder removed')

        installed = os.path.join(folder, 'installed')
        for name, data in self.files.items():
            path = os.path.join(installed, *name.split('\\'))
            with open(path, 'rb') as f:
                self.assertEqual(f.read(), data, name)
            source = os.path.join(self.payload, *name.split('\\'))
            self.assertEqual(int(os.path.getmtime(path)), int(os.path.getmtime(source)), name)

        text = viewer.text()
        self.assertIn('FileInfo.FilesCount=%d' % (len(self.files) + 1), text)
        self.assertRegex(text, r'UnCompressTime: \d+ MS')
        self.assertIn('========= ForegroundOp=TRUE ==========', text)
        self.assertIn(' ==== WinExec(Setup.exe) >>', text)

    def test_spanned_switches_are_removed_and_origin_is_passed_once(self):
        folder, exe = self.installer('switches', tail='/Quiet')
        record = os.path.join(folder, 'engine.rec')
        status = kit.run_raw(
            '"%s" /SpanCdLvl=3 /SpanDiskFName1="%s" /OriginExe="C:\\A B\\orig.exe" /hide' %
            (z.win_path(exe), z.win_path(exe)), kit.engine_env(record))
        self.assertEqual(status, 0)
        command_line = re.sub(r'/TH_ID=_\d+', '/TH_ID=_N', kit.record_value(record, 'commandline'))
        self.assertTrue(command_line.endswith(
            '\\setup.exe" /OriginExe="C:\\A B\\orig.exe" /hide /Quiet /TH_ID=_N'), command_line)
        self.assertEqual(kit.record_value(record, 'show'), '0')  # hidden

    def test_hidden_setup_item_runs_without_question_or_window(self):
        folder, exe = self.installer('hidden', '--hidden-setup', '--ask-before-extract')
        record = os.path.join(folder, 'engine.rec')
        self.assertEqual(kit.run_raw('"%s"' % z.win_path(exe), kit.engine_env(record, 3)), 3)
        self.assertEqual(kit.record_value(record, 'show'), '0')

    def test_completion_atom_decides_whether_shortcuts_are_removed(self):
        for completes in (True, False):
            with self.subTest(completes=completes):
                folder, exe = self.installer('atom-%s' % completes)
                start_up = os.path.join(folder, 'StartUp.lnk')
                check = os.path.join(folder, 'Check.lnk')
                for path in (start_up, check):
                    open(path, 'w').close()
                # The installed and downloaded update descriptors beside the
                # program: ".original" and ".info" for a package without agent.
                with open(os.path.join(folder, '.original'), 'w') as f:
                    f.write('[UnInstall]\r\nStartUpLink=%s\r\nCheckforNewUpdateLink=%s\r\n' %
                            (z.win_path(start_up), z.win_path(check)))
                with open(os.path.join(folder, '.info'), 'w') as f:
                    f.write('[NewSetup]\r\nRemoveStartUpShortcut=1\r\n'
                            'RemoveCheckForNewUpdateShortcut=0\r\n')
                record = os.path.join(folder, 'engine.rec')
                env = kit.engine_env(record, complete=1 if completes else 0)
                self.assertEqual(kit.run_raw('"%s" /hide' % z.win_path(exe), env), 0)
                # The engine ran in both rows: the shortcut kept by the
                # incomplete run is a decision, not a run that never was.
                self.assertIsNotNone(kit.record_value(record, 'commandline'))
                self.assertEqual(kit.record_value(record, 'atom'),
                                 'deleted' if completes else None)
                self.assertEqual(os.path.exists(start_up), not completes)
                self.assertTrue(os.path.exists(check))

    def test_the_engines_last_dialog_keeps_the_installer_waiting(self):
        folder, exe = self.installer('dialog')
        record = os.path.join(folder, 'engine.rec')
        env = kit.engine_env(record, dialog_ms=2500)
        self.assertEqual(kit.run_raw('"%s" /hide' % z.win_path(exe), env), 0)
        # The dialog outlived the engine process, and the installer ended
        # after it: had it not waited, the record would end before the close.
        events = [k + '=' + v for k, v in kit.read_record(record)]
        self.assertIn('dialog=open', events)
        self.assertEqual([e for e in events if e in ('exit=0', 'dialog=closed')],
                         ['exit=0', 'dialog=closed'])

    def test_a_window_shown_after_a_hidden_extraction_shows_every_step(self):
        folder, exe = self.installer('bars')
        record = os.path.join(folder, 'engine.rec')
        window_class = z.win_path(exe)

        def helper(command):
            status, pairs = zgui.run_gui_helper(command, window_class)
            self.assertEqual(status, 0, command)
            return [value for name, value in pairs if name == 'bar']

        run = z.start(exe, '/hide', env=kit.engine_env(record, sleep_ms=8000))
        try:
            # The engine runs: the extraction is over, the window stays hidden.
            self.assertTrue(z.wait_until(lambda: kit.record_value(record, 'commandline')))
            helper('show')
            # One step per file (the engine too); the activity bar cycles
            # through 1..5 and 0.
            files = len(self.files) + 1
            self.assertEqual(helper('bars'), ['%d %d' % (files, files), '%d 5' % (files % 6)])
        finally:
            self.assertEqual(run.wait(timeout=60), 0)

    def test_a_shown_extraction_ends_with_the_full_bar(self):
        # The bars of a shown window move at most every few hundredths of a
        # second: the steps of the last files still reach them.
        folder, exe = self.installer('shown-bars')
        record = os.path.join(folder, 'engine.rec')
        run = z.start(exe, env=kit.engine_env(record, sleep_ms=8000))
        try:
            self.assertTrue(z.wait_until(lambda: kit.record_value(record, 'commandline'),
                                         z.FIRST_WINDOW_S))
            status, pairs = zgui.run_gui_helper('bars', z.win_path(exe))
            self.assertEqual(status, 0)
            files = len(self.files) + 1
            self.assertEqual([value for name, value in pairs if name == 'bar'],
                             ['%d %d' % (files, files), '%d 5' % (files % 6)])
        finally:
            self.assertEqual(run.wait(timeout=60), 0)

    def run_short_of_temp_space(self, name):
        """Runs a hidden installer whose package says it needs 64 MB from a
        temp drive that is short of it: a 1 MB file system where one may be
        mounted, else a Unix folder whose file system has no free space at
        all (and takes no setup folder either). Returns the exit code and
        the engine's record."""
        small = os.path.join(self.folder, name + '-temp')
        os.makedirs(small)
        mounted = subprocess.run(['mount', '-t', 'tmpfs', '-o', 'size=1m', 'tmpfs', small],
                                 capture_output=True).returncode == 0
        try:
            temp = small if mounted else '/proc/self'
            folder, exe = self.installer(name, '--space-table', ','.join(['67108864'] * 9))
            record = os.path.join(folder, 'engine.rec')
            status = kit.run_raw('"%s" /hide' % z.win_path(exe), kit.engine_env(record),
                                 temp=z.win_path(temp))
            return status, record
        finally:
            if mounted:
                subprocess.run(['umount', small])

    def test_a_short_temp_drive_moves_the_extraction_to_a_roomier_one(self):
        # The roomier drive is C:.
        status, record = self.run_short_of_temp_space('alt-temp')
        self.assertEqual(status, 0)
        module = kit.record_value(record, 'module')
        self.assertRegex(module, r'^C:\\TEMP(\\TEMP)?_\d+\\setup\.exe$')
        self.assertFalse(os.path.exists(kit.unix_path(module[:module.rindex('\\')])))

    def test_a_temp_folder_others_could_change_is_not_taken_on_a_roomier_drive(self):
        # C:\TEMP exists, but another user made it, or everyone may write to
        # it, or it is a link: the run goes to the next drive with room, D:,
        # a folder of the scenario's own, and leaves C:\TEMP as it was. The
        # user's own C:\TEMP, which nobody else may change, is taken.
        c_temp = kit.unix_path('C:\\TEMP')
        if os.path.lexists(c_temp):
            self.skipTest('C:\\TEMP exists in the prefix')
        d_drive = kit.unix_path('D:\\').rstrip('/')
        d_root = os.path.join(self.folder, 'drive-d')
        os.makedirs(d_root)
        target = os.path.join(self.folder, 'link-target')
        os.makedirs(target)
        os.symlink(d_root, d_drive)

        def another_users():
            os.makedirs(c_temp)
            os.chown(c_temp, 65534, 65534)

        def everyone_may_write():
            os.makedirs(c_temp)
            os.chmod(c_temp, 0o777)

        def a_link():
            os.symlink(target, c_temp)

        def the_users_own():
            os.makedirs(c_temp)

        try:
            cases = ((another_users, r'^D:\\TEMP_'), (everyone_may_write, r'^D:\\TEMP_'),
                     (a_link, r'^D:\\TEMP_'), (the_users_own, r'^C:\\TEMP\\TEMP_'))
            for plant, taken in cases:
                with self.subTest(plant.__name__):
                    plant()
                    try:
                        status, record = self.run_short_of_temp_space(
                            'planted-' + plant.__name__)
                        self.assertEqual(status, 0)
                        module = kit.record_value(record, 'module')
                        self.assertRegex(module, taken + r'\d+\\setup\.exe$')
                        self.assertEqual(os.listdir(c_temp), [])
                        self.assertEqual(os.listdir(d_root), [])
                    finally:
                        if os.path.islink(c_temp):
                            os.remove(c_temp)
                        else:
                            shutil.rmtree(c_temp, ignore_errors=True)
        finally:
            os.remove(d_drive)

if __name__ == '__main__':
    z.main()
