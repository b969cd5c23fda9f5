#!/usr/bin/env python3
"""Self-removal under Wine of a copy that cannot be deleted as it is: a
read-only copy (every file copied from a CD) still removes itself and its
folder, and the batch that removed it is gone too."""
import glob
import os
import stat
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402

# An installer without files ends without running anything.
NOTHING_TO_RUN = z.SETUP_FAILED


def batches():
    prefix = z.wine_env()['WINEPREFIX']
    return glob.glob(os.path.join(prefix, 'drive_c', 'users', '*', 'Temp', '_DEL_ME_*.BAT'))


class SelfRemoval(unittest.TestCase):
    def test_read_only_level_two_copy_removes_itself_and_its_folder(self):
        folder = z.work_dir('self_removal_read_only')
        copy_folder = os.path.join(folder, 'copy')
        os.makedirs(copy_folder)
        exe = os.path.join(copy_folder, 'setup.exe')
        z.pack('build', '--stub', z.STUB, '--out', exe, '--no-run-entry')
        # Wine shows a file without write permission as read-only.
        os.chmod(exe, stat.S_IRUSR | stat.S_IXUSR | stat.S_IRGRP | stat.S_IROTH)
        self.assertEqual(z.run(exe, '/SpanCdLvl=2'), NOTHING_TO_RUN)
        self.assertTrue(z.wait_until(lambda: not os.path.exists(copy_folder), timeout=60),
                        os.listdir(copy_folder) if os.path.exists(copy_folder) else '')
        self.assertTrue(z.wait_until(lambda: not batches(), timeout=30), batches())


if __name__ == '__main__':
    z.main()
