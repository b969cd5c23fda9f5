#!/usr/bin/env python3
"""LZMA packages under Wine: the files of solid groups (many small ones in
one group, one larger than a group over several, Windows images converted)
arrive byte for byte with their time stamps, as those of a zlib package do."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402

# A group holds 8 MiB: this file takes two and part of a third.
LARGE = 'data\\larger-than-a-group.txt'


class LzmaPackages(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('lzma_packages')
        cls.payload = os.path.join(cls.folder, 'payload')
        cls.files = kit.make_payload(cls.payload)
        large = b''.join(b'%07d a line of a large text file\n' % (i * 7919 % 1000003)
                         for i in range(600000))
        path = os.path.join(cls.payload, *LARGE.split('\\'))
        with open(path, 'wb') as f:
            f.write(large)
        os.utime(path, (1700000002, 1700000002))
        cls.files[LARGE] = large
        # Windows images, which the builder converts for a better ratio.
        for name in ('sample_app', 'wait_process'):
            target = os.path.join(cls.payload, 'bin', name + '.exe')
            shutil.copy(z.testkit(name), target)
            # DOS time stamps have two-second steps.
            os.utime(target, (1700000004, 1700000004))
            with open(target, 'rb') as f:
                cls.files['bin\\' + name + '.exe'] = f.read()

    def test_files_arrive_whole_with_their_stamps(self):
        folder = os.path.join(self.folder, 'run')
        os.makedirs(folder)
        exe = os.path.join(folder, 'setup.exe')
        installed = os.path.join(folder, 'installed')
        kit.build_installer(exe, self.payload, '--compress', 'lzma',
                            tail='/InstallTo="%s"' % z.win_path(installed))
        blocks = z.pack('inspect', '--blocks', exe)
        self.assertNotIn(' zlib ', blocks)
        self.assertNotIn(' stored ', blocks)
        self.assertGreaterEqual(blocks.count(' lzma length='), 3)
        self.assertGreater(blocks.count('name="data\\\\larger-than-a-group.txt"'), 2)
        self.assertIn('every block verified', z.pack('inspect', '--verify', exe))

        record = os.path.join(folder, 'engine.rec')
        with z.TraceViewer(folder) as viewer:
            status = kit.run_raw('"%s"' % z.win_path(exe), kit.engine_env(record, exit_code=7))
        self.assertEqual(status, 7)
        self.assertIn('FileInfo.FilesCount=%d' % (len(self.files) + 1), viewer.text())
        for name, data in self.files.items():
            path = os.path.join(installed, *name.split('\\'))
            with open(path, 'rb') as f:
                self.assertTrue(f.read() == data, name)
            source = os.path.join(self.payload, *name.split('\\'))
            self.assertEqual(int(os.path.getmtime(path)), int(os.path.getmtime(source)), name)
        module = kit.record_value(record, 'module')
        self.assertFalse(os.path.exists(kit.unix_path(module[:module.rindex('\\')])))


if __name__ == '__main__':
    z.main()
