#!/usr/bin/env python3
"""Spanned media under Wine: the installer copies itself into a folder of
its own beside the setup folder and ends (a hidden or unattended one waits
for the copy and ends with its code), the copy walks the volumes (asking for
disks when they are missing or the registry forces it) and removes itself
and its folder."""
import os
import random
import re
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as zgui  # noqa: E402

SPAN_KEY = r'HKCU\Software\Morvelin\Zelkor\SpanDisk'
PROMPT = 'Please insert DISK #%d and press OK to continue'


def level_two_pid(viewer):
    """The process id of the copy, from its start line in the trace."""
    found = re.search(r'^(\d+) ==== STUB START ====> "[^"]*\\Y_[^"]*" .*/SpanCdLvl=2', viewer.text(),
                      re.M)
    return found.group(1) if found else None


class SpannedMedia(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('spanned_media')
        cls.payload = os.path.join(cls.folder, 'payload')
        os.makedirs(cls.payload)
        rng = random.Random(31)
        cls.files = {}
        for i in range(4):
            name = 'part%d.bin' % i
            cls.files[name] = rng.randbytes(150000)
            with open(os.path.join(cls.payload, name), 'wb') as f:
                f.write(cls.files[name])
        # Disk 1 holds the installer and volume 1, both with a stub: the
        # payload then fills three volumes.
        cls.disk = 2 * os.path.getsize(z.STUB) + 100000

    def tearDown(self):
        zgui.wine_reg_add(SPAN_KEY, 'ForcePrompt', '0')

    def make(self, name, force_prompt, *options):
        zgui.wine_reg_add(SPAN_KEY, 'ForcePrompt', force_prompt)
        self.desktop = zgui.Desktop('span-' + name)
        self.work = os.path.join(self.folder, name)
        medium = os.path.join(self.work, 'medium')
        os.makedirs(medium)
        self.exe = os.path.join(medium, self.desktop.installer)
        self.installed = os.path.join(self.work, 'installed')
        out = kit.build_installer(self.exe, self.payload, '--disk-size', str(self.disk), *options,
                                  tail='/InstallTo="%s"' % z.win_path(self.installed))
        self.volumes = re.findall(r'^wrote (.*) \(\d+ bytes\)$', out, re.M)
        self.assertEqual(self.volumes, [self.exe] + ['%s.%03d' % (self.exe, n) for n in (1, 2, 3)])
        for path in self.volumes:
            os.utime(path, (self.desktop.stamp, self.desktop.stamp))
        # A temporary folder of the run's own: what is left there is ours.
        self.temp = os.path.join(self.work, 'tmp')
        os.makedirs(self.temp)
        self.record = os.path.join(self.work, 'engine.rec')

    def start(self, *args, engine_exit=0):
        """Runs level 1 with `args`; returns its exit status."""
        env = kit.engine_env(self.record, exit_code=engine_exit, sleep_ms=1500)
        return kit.run_raw(' '.join(['"%s"' % z.win_path(self.exe), *args]), env,
                           temp=z.win_path(self.temp))

    def answer(self, disk, button, previous=None, before_press=None):
        """Answers the disk prompt that follows the box `previous` (a window
        handle); returns the prompt's handle."""
        def prompt():
            code, pairs = self.desktop.helper('wait', zgui.BOX, '2000')
            handle = dict(pairs).get('window') if code == 0 else None
            return handle if handle != previous else None
        self.assertTrue(z.wait_until(prompt, 60, 0.1), 'no disk prompt')
        handle = prompt()
        box = self.desktop.wait_for_box()
        self.assertEqual(box['title'], 'Attention')
        self.assertEqual(box['text'], 'ATTENTION\r\n\r\n%s\r\n' % (PROMPT % disk))
        self.assertEqual(box['buttons'], ['&OK', '&Cancel'])
        # AutoPlay of the inserted disk is refused while the prompt is up.
        self.assertIn(('autoplay', '1'), self.desktop.helper('autoplay', zgui.BOX)[1])
        if before_press:
            before_press()
        self.assertTrue(self.desktop.press(zgui.BOX, button))
        return handle

    def check_installed_and_gone(self):
        command_line = kit.record_value(self.record, 'commandline')
        self.assertIsNotNone(command_line, 'the engine did not run')
        self.assertEqual(command_line.count('/OriginExe='), 1, command_line)
        self.assertIn('/OriginExe="%s"' % z.win_path(self.exe), command_line)
        self.assertNotIn('/SpanCdLvl', command_line)
        self.assertNotIn('/SpanDiskFName1', command_line)
        module = kit.record_value(self.record, 'module')
        self.assertRegex(module, r'^%s\\SETUP_\d+\\setup\.exe$' % re.escape(z.win_path(self.temp)))
        # The engine's folder held the package's files, not the copy: an
        # engine that installs every file beside it installs no copy.
        self.assertEqual(sorted(os.listdir(self.installed)), sorted(self.files))
        for name, data in self.files.items():
            with open(os.path.join(self.installed, name), 'rb') as f:
                self.assertEqual(f.read(), data, name)
        # The copy, its folder and the removal batch go once the copy has ended.
        self.assertTrue(z.wait_until(lambda: not os.listdir(self.temp), 30), os.listdir(self.temp))

    def test_three_volumes_from_a_folder(self):
        self.make('three', '0')
        report = z.pack('inspect', self.exe)
        self.assertIn('SpannedMedia: yes\n', report)
        self.assertIn('Volumes: 3\n', report)
        with self.desktop.lock(), self.desktop.trace_viewer(self.work) as viewer:
            # Level 1 ends at once; the copy goes on without it.
            self.assertEqual(self.start(engine_exit=7), 0)
            self.assertFalse(os.path.exists(self.record))
            self.assertTrue(z.wait_until(lambda: level_two_pid(viewer)))
            self.assertEqual(kit.wait_process(level_two_pid(viewer)), 7)
            self.assertFalse(self.desktop.exists(zgui.BOX))
        copy = re.findall(r'^\d+ ==== SpanRelaunch >>"(.*)" /SpanCdLvl=2 /SpanDiskFName1="(.*)" '
                          r'/OriginExe="(.*)"<<$', viewer.text(), re.M)
        self.assertEqual(len(copy), 1, viewer.text())
        self.assertRegex(copy[0][0], r'^%s\\SPAN_\d+\\Y_%s$' % (
            re.escape(z.win_path(self.temp)), re.escape(self.desktop.installer)))
        self.assertEqual(copy[0][1:], (z.win_path(self.exe) + '.001', z.win_path(self.exe)))
        self.check_installed_and_gone()

    def test_force_prompt_asks_for_disks_2_and_3(self):
        self.make('force', '1')
        with self.desktop.lock(), self.desktop.trace_viewer(self.work) as viewer:
            self.assertEqual(self.start(), 0)
            self.answer(3, 'OK', previous=self.answer(2, 'OK'))
            self.assertEqual(kit.wait_process(level_two_pid(viewer)), 0)
        # No CD drive: nothing to eject, and nothing traced about it.
        self.assertNotIn('EjectCD', viewer.text())
        self.check_installed_and_gone()

    def test_cancel_at_a_disk_prompt_runs_nothing(self):
        self.make('cancel', '1')
        with self.desktop.lock(), self.desktop.trace_viewer(self.work) as viewer:
            self.assertEqual(self.start(), 0)
            self.answer(2, 'Cancel')
            self.assertEqual(kit.wait_process(level_two_pid(viewer)),
                             z.USER_CANCELLED)
            self.assertFalse(self.desktop.exists(zgui.BOX))
        self.assertFalse(os.path.exists(self.record), 'the engine ran')
        self.assertTrue(z.wait_until(lambda: not os.listdir(self.temp), 30), os.listdir(self.temp))

    def test_an_unattended_run_cancels_the_disk_prompt_by_itself(self):
        # The process a deployment tool started hears the copy's answer.
        self.make('quiet', '0')
        shutil.move(self.volumes[2], os.path.join(self.work, 'aside'))
        with self.desktop.lock(), self.desktop.trace_viewer(self.work) as viewer:
            self.assertEqual(self.start('/quiet'), z.USER_CANCELLED)
            self.assertIsNotNone(level_two_pid(viewer))
            self.assertFalse(self.desktop.exists(zgui.BOX))
        self.assertIn('Unattended, Cancel: Attention: Please insert <B>DISK #2</B> and press '
                      'OK to continue', viewer.text())
        self.assertFalse(os.path.exists(self.record), 'the engine ran')
        self.assertTrue(z.wait_until(lambda: not os.listdir(self.temp), 30), os.listdir(self.temp))

    def test_hidden_and_unattended_runs_end_with_the_engines_code(self):
        for switch in ('/quiet', '/hide'):
            with self.subTest(switch):
                self.make('all' + switch[1:], '0')
                with self.desktop.lock(), self.desktop.trace_viewer(self.work) as viewer:
                    self.assertEqual(self.start(switch, engine_exit=7), 7)
                    self.assertIsNotNone(level_two_pid(viewer))
                    self.assertFalse(self.desktop.exists(zgui.BOX))
                self.check_installed_and_gone()

    def test_lzma_volumes_install_whole(self):
        self.make('lzma', '0', '--compress', 'lzma')
        self.assertIn(' lzma length=', z.pack('inspect', '--blocks', self.exe))
        with self.desktop.lock(), self.desktop.trace_viewer(self.work) as viewer:
            self.assertEqual(self.start('/hide', engine_exit=7), 7)
            self.assertIsNotNone(level_two_pid(viewer))
        self.check_installed_and_gone()

    def test_missing_volume_is_asked_for_until_it_appears(self):
        self.make('missing', '0')
        second = self.volumes[2]
        aside = os.path.join(self.work, 'aside')
        shutil.move(second, aside)
        with self.desktop.lock(), self.desktop.trace_viewer(self.work) as viewer:
            self.assertEqual(self.start(), 0)
            # Still missing after OK: the same prompt again, until it is there.
            first = self.answer(2, 'OK')
            self.answer(2, 'OK', previous=first,
                        before_press=lambda: shutil.copyfile(aside, second))
            self.assertEqual(kit.wait_process(level_two_pid(viewer)), 0)
            # Volume 3 was there all along: never asked for.
            self.assertFalse(self.desktop.exists(zgui.BOX))
        self.check_installed_and_gone()

    def test_read_only_medium_leaves_nothing_behind(self):
        self.make('readonly', '0')
        medium = os.path.dirname(self.exe)
        for path in self.volumes:
            os.chmod(path, 0o444)
        os.chmod(medium, 0o555)
        self.addCleanup(os.chmod, medium, 0o755)
        with self.desktop.lock(), self.desktop.trace_viewer(self.work) as viewer:
            self.assertEqual(self.start(), 0)
            self.assertTrue(z.wait_until(lambda: level_two_pid(viewer)))
            self.assertEqual(kit.wait_process(level_two_pid(viewer)), 0)
        self.check_installed_and_gone()
        self.assertEqual(sorted(os.listdir(medium)),
                         sorted(os.path.basename(p) for p in self.volumes))

    def test_failed_copy_ends_level_one_with_the_error_code(self):
        # A temporary folder on a drive that does not exist: no setup folder,
        # no copy. Level 1 says so in its exit code, without a message.
        self.make('nocopy', '0')
        with self.desktop.lock(), self.desktop.trace_viewer(self.work) as viewer:
            status = kit.run_raw('"%s"' % z.win_path(self.exe), kit.engine_env(self.record),
                                 temp='Q:\\none\\tmp')
            self.assertEqual(status, 3)  # ERROR_PATH_NOT_FOUND
            self.assertFalse(self.desktop.exists(zgui.BOX))
        self.assertIn(' ==== SpanRelaunch >>', viewer.text())
        self.assertIsNone(level_two_pid(viewer))
        self.assertFalse(os.path.exists(self.record))


if __name__ == '__main__':
    z.main()
