#!/usr/bin/env python3
"""The README's engine contract, followed by the minimal engine in C of
demo/engine: started with the stub's switches after its run-entry tail, it
takes an unquoted /D= folder with blanks up to the next switch (where an
engine that reads /D= to the end of the line would take the stub's
switches with it), deletes the completion atom when it completed and only
then, keeps the stub waiting while its last window is open, and exits with
0 or 1603."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402

ENGINE = os.path.join(z.WIN_BUILD, 'demo', 'engine', 'setup_engine.exe')
TARGET = r'C:\Program Files\Zelkor Engine Demo'


def read_log(folder):
    with open(os.path.join(folder, 'install.log'), 'rb') as f:
        lines = f.read().decode('latin-1').split('\r\n')
    return [tuple(line.split('=', 1)) for line in lines if '=' in line]


class DemoEngine(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('demo_engine')
        cls.payload = os.path.join(cls.folder, 'payload')
        cls.files = kit.make_payload(cls.payload)

    def installer(self, name, target, *options):
        """An installer of the payload with the demo engine as run entry,
        its folder in the tail as an NSIS user writes it; beside it the
        update descriptors that delete a shortcut file once a run completed."""
        folder = os.path.join(self.folder, name)
        os.makedirs(folder)
        exe = os.path.join(folder, 'Setup.exe')
        z.pack('build', '--stub', z.STUB, '--out', exe, '--add', self.payload,
               '--add', ENGINE + '=setup.exe', '--run', 'setup.exe /D=' + target, *options)
        shortcut = os.path.join(folder, 'StartUp.lnk')
        open(shortcut, 'w').close()
        with open(os.path.join(folder, '.original'), 'w') as f:
            f.write('[UnInstall]\r\nStartUpLink=%s\r\n' % z.win_path(shortcut))
        with open(os.path.join(folder, '.info'), 'w') as f:
            f.write('[NewSetup]\r\nRemoveStartUpShortcut=1\r\n')
        return exe, shortcut

    def check_installed(self, exe, target):
        installed = kit.unix_path(target)
        for name, data in self.files.items():
            with open(os.path.join(installed, *name.split('\\')), 'rb') as f:
                self.assertEqual(f.read(), data, name)
        log = read_log(installed)
        self.assertEqual(log[0], ('origin', z.win_path(exe)))
        self.assertEqual(len([k for k, _ in log if k == 'installed']), len(self.files))
        self.assertFalse(os.path.exists(os.path.join(installed, 'setup.exe')))

    def test_an_unquoted_folder_with_blanks_and_the_atom_deleted(self):
        exe, shortcut = self.installer('hidden', TARGET)
        with z.TraceViewer(self.folder) as viewer:
            self.assertEqual(kit.run_raw('"%s" /hide' % z.win_path(exe)), 0)
        # The stub's switches follow the tail, as the README says.
        self.assertRegex(viewer.text(), r'\\setup\.exe"? /hide /D=%s /TH_ID=_\d+ /OriginExe="%s"<<'
                         % (TARGET.replace('\\', r'\\'), z.win_path(exe).replace('\\', r'\\')))
        self.check_installed(exe, TARGET)
        self.assertFalse(os.path.exists(shortcut), 'the run did not count as completed')

    def test_a_shown_run_ends_after_its_last_window(self):
        # The engine closes its window by itself after a few seconds.
        target = TARGET + ' Shown'
        exe, shortcut = self.installer('shown', target)
        self.assertEqual(kit.run_raw('"%s"' % z.win_path(exe)), 0)
        self.check_installed(exe, target)
        self.assertFalse(os.path.exists(shortcut))

    def test_spanned_media_install_no_relaunch_copy(self):
        # The engine installs every file beside it: the copy that runs the
        # installation is not among them.
        target = TARGET + ' Spanned'
        exe, shortcut = self.installer('spanned', target, '--disk-size',
                                       str(2 * os.path.getsize(z.STUB) + 100000))
        shutil.rmtree(kit.unix_path(target), ignore_errors=True)
        stamp = kit.stamp_for('demo-spanned')
        os.utime(exe, (stamp, stamp))
        self.assertTrue(os.path.exists(exe + '.001'))
        self.assertEqual(kit.run_raw('"%s" /quiet' % z.win_path(exe)), 0)
        self.check_installed(exe, target)
        self.assertFalse([n for n in os.listdir(kit.unix_path(target)) if n.startswith('Y_')])

    def test_a_failed_engine_leaves_the_atom(self):
        # A drive that does not exist: nothing can be copied there.
        exe, shortcut = self.installer('failed', r'Q:\Nowhere')
        self.assertEqual(kit.run_raw('"%s" /quiet' % z.win_path(exe)), 1603)
        self.assertTrue(os.path.exists(shortcut), 'a failed run counted as completed')


if __name__ == '__main__':
    z.main()
