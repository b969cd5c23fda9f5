#!/usr/bin/env python3
"""The setup folder under Wine, whose name ("SETUP_<n>") comes from the
installer's time stamp alone: a link planted at that name is never emptied
through, a folder another user made there is moved aside untouched, a second
copy of the same installer started from another path leaves the first one's
folder alone, runs nothing and exits 1618, and so does a start after a kill
while the killed run's engine still works in the folder."""
import os
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402

ANOTHER_INSTALL = 1618
ENGINE_EXIT = 7
NOBODY = 65534


def files_under(folder):
    return sorted(os.path.relpath(os.path.join(d, f), folder)
                  for d, _, files in os.walk(folder) for f in files)


class SetupFolder(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('setup_folder')
        cls.payload = os.path.join(cls.folder, 'payload')
        kit.make_payload(cls.payload)

    def copies(self, name, count, exe_name='setup.exe', tail=''):
        """`count` copies of one installer in folders of their own, with one
        time stamp."""
        folder = os.path.join(self.folder, name)
        first = os.path.join(folder, 'copy0', exe_name)
        os.makedirs(os.path.dirname(first))
        kit.build_installer(first, self.payload, tail=tail)
        paths = [first]
        for number in range(1, count):
            path = os.path.join(folder, 'copy%d' % number, exe_name)
            os.makedirs(os.path.dirname(path))
            shutil.copyfile(first, path)
            paths.append(path)
        stamp = kit.stamp_for(name)
        for path in paths:
            os.utime(path, (stamp, stamp))
        return folder, paths

    def setup_folder_of(self, record):
        module = kit.record_value(record, 'module')
        return kit.unix_path(module[:module.rindex('\\')])

    def test_a_link_at_the_setup_folder_name_is_never_emptied_through(self):
        folder, (exe,) = self.copies('link', 1)
        record = os.path.join(folder, 'engine.rec')
        self.assertEqual(kit.run_raw('"%s"' % z.win_path(exe), kit.engine_env(record, ENGINE_EXIT)),
                         ENGINE_EXIT)
        setup_folder = self.setup_folder_of(record)
        self.assertFalse(os.path.exists(setup_folder))

        elsewhere = os.path.join(folder, 'elsewhere')
        os.makedirs(os.path.join(elsewhere, 'inner'))
        for name in ('precious.txt', 'inner\\kept.txt'):
            with open(os.path.join(elsewhere, *name.split('\\')), 'w') as f:
                f.write('must survive\n')
        os.symlink(elsewhere, setup_folder)
        try:
            os.remove(record)
            status = kit.run_raw('"%s"' % z.win_path(exe), kit.engine_env(record, ENGINE_EXIT))
            self.assertEqual(files_under(elsewhere), ['inner/kept.txt', 'precious.txt'])
            if os.path.islink(setup_folder):
                # Wine cannot remove a link to a folder: the run refuses it.
                self.assertEqual(status, z.SETUP_FAILED)
                self.assertEqual(kit.read_record(record), [])
            else:
                self.assertEqual(status, ENGINE_EXIT)
        finally:
            if os.path.islink(setup_folder):
                os.remove(setup_folder)

    def test_a_folder_another_user_made_there_is_moved_aside_not_emptied(self):
        folder, (exe,) = self.copies('planted', 1)
        record = os.path.join(folder, 'engine.rec')
        self.assertEqual(kit.run_raw('"%s"' % z.win_path(exe), kit.engine_env(record, ENGINE_EXIT)),
                         ENGINE_EXIT)
        setup_folder = self.setup_folder_of(record)
        temp = os.path.dirname(setup_folder)
        self.assertFalse(os.path.exists(setup_folder))

        # Another user's folder at the name, with a file of theirs and a link
        # to a folder they want emptied.
        elsewhere = os.path.join(folder, 'elsewhere')
        os.makedirs(elsewhere)
        with open(os.path.join(elsewhere, 'precious.txt'), 'w') as f:
            f.write('must survive\n')
        os.makedirs(setup_folder)
        with open(os.path.join(setup_folder, 'planted.txt'), 'w') as f:
            f.write('theirs\n')
        os.symlink(elsewhere, os.path.join(setup_folder, 'inner'))
        for path in (setup_folder, os.path.join(setup_folder, 'planted.txt'),
                     os.path.join(setup_folder, 'inner')):
            os.lchown(path, NOBODY, NOBODY)
        aside = []
        try:
            os.remove(record)
            self.assertEqual(
                kit.run_raw('"%s"' % z.win_path(exe), kit.engine_env(record, ENGINE_EXIT)),
                ENGINE_EXIT)
            # The engine ran from a folder made new under the same name.
            self.assertEqual(self.setup_folder_of(record), setup_folder)
            self.assertEqual(files_under(elsewhere), ['precious.txt'])
            aside = [os.path.join(temp, name) for name in os.listdir(temp)
                     if name.startswith(os.path.basename(setup_folder) + '.~')]
            self.assertEqual(len(aside), 1, os.listdir(temp))
            self.assertEqual(sorted(os.listdir(aside[0])), ['inner', 'planted.txt'])
            self.assertFalse(os.path.exists(setup_folder))
        finally:
            for path in aside + [setup_folder]:
                if os.path.lexists(path):
                    shutil.rmtree(path)

    def test_a_second_copy_leaves_the_running_one_alone(self):
        folder, (first, second) = self.copies('second', 2)
        record = os.path.join(folder, 'engine.rec')
        env = kit.engine_env(record, ENGINE_EXIT, sleep_ms=10000)
        running = z.start(first, env=env)
        try:
            self.assertTrue(z.wait_until(lambda: kit.record_value(record, 'commandline'), 60))
            setup_folder = self.setup_folder_of(record)
            extracted = files_under(setup_folder)
            self.assertIn('setup.exe', extracted)
            self.assertEqual(z.run(second, env=env), ANOTHER_INSTALL)
            self.assertIsNone(running.poll(), 'the first run still waits for its engine')
            self.assertEqual(files_under(setup_folder), extracted)
            self.assertEqual(running.wait(timeout=60), ENGINE_EXIT)
        finally:
            if running.poll() is None:
                running.kill()
        self.assertEqual([k for k, _ in kit.read_record(record)].count('commandline'), 1)
        self.assertFalse(os.path.exists(setup_folder))

    def test_two_started_together_run_one_engine_and_the_other_says_so(self):
        # Two copies from two paths, and one installer started twice.
        for name, count in (('together', 2), ('together-same-path', 1)):
            with self.subTest(name):
                folder, copies = self.copies(name, count)
                record = os.path.join(folder, 'engine.rec')
                # The engine outlasts any lag between the two starts.
                env = kit.engine_env(record, ENGINE_EXIT, sleep_ms=10000)
                processes = [z.start(exe, env=env) for exe in (copies * 2)[:2]]
                statuses = sorted(p.wait(timeout=120) for p in processes)
                self.assertEqual(statuses, sorted([ENGINE_EXIT, ANOTHER_INSTALL]))
                self.assertEqual([k for k, _ in kit.read_record(record)].count('commandline'), 1)

    def test_a_start_after_a_kill_leaves_the_folder_to_the_surviving_engine(self):
        # The engine waits before it installs; meanwhile its stub is killed
        # and the installer started again.
        installed = os.path.join(self.folder, 'killed', 'installed')
        folder, (exe,) = self.copies('killed', 1, exe_name='killed.exe',
                                     tail='/InstallTo="%s"' % z.win_path(installed))
        record = os.path.join(folder, 'engine.rec')
        env = kit.engine_env(record, ENGINE_EXIT, delay_ms=20000)
        killed = z.start(exe, env=env)
        try:
            self.assertTrue(z.wait_until(lambda: kit.record_value(record, 'commandline'), 60))
            setup_folder = self.setup_folder_of(record)
            extracted = files_under(setup_folder)
            subprocess.run([z.WINE, 'taskkill', '/F', '/IM', 'killed.exe'], env=z.wine_env(),
                           stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
            killed.wait(timeout=60)
            self.assertIsNone(kit.record_value(record, 'exit'), 'the engine still works')
            self.assertEqual(z.run(exe, env=env), ANOTHER_INSTALL)
            self.assertEqual(files_under(setup_folder), extracted)
            self.assertTrue(z.wait_until(lambda: kit.record_value(record, 'exit'), 60))
        finally:
            killed.kill()
        self.assertEqual(files_under(installed), sorted(f for f in extracted if f != 'setup.exe'))
        self.assertEqual([k for k, _ in kit.read_record(record)].count('commandline'), 1)

        # The killed run's folder, its own, is cleared by the next run.
        self.assertEqual(kit.run_raw('"%s"' % z.win_path(exe), kit.engine_env(record, ENGINE_EXIT)),
                         ENGINE_EXIT)
        self.assertEqual([k for k, _ in kit.read_record(record)].count('commandline'), 2)
        temp = os.path.dirname(setup_folder)
        self.assertEqual([n for n in os.listdir(temp)
                          if n.startswith(os.path.basename(setup_folder))], [])


if __name__ == '__main__':
    z.main()
