#!/usr/bin/env python3
"""Block names that the platform reads as devices ("CON", "nul.txt",
"sub\\COM1", ...) under Wine: the package is refused like a damaged one,
nothing is run and nothing is written."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import test_damaged_packages as damaged  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402


def setUpModule():
    damaged.desktop = gui.Desktop('zk-devices')


class DeviceNames(damaged.DamagedPackageRuns, unittest.TestCase):
    """Names patched after the build (the builder refuses them)."""

    CASES = [
        # (name as built, name as patched in)
        ('zzz', 'CON'),
        ('zzz.txt', 'nul.txt'),
        ('sub\\zzzz.log', 'sub\\Com1.log'),
        ('zzzz\\zk-device-inner.txt', 'LPT9\\zk-device-inner.txt'),
        ('zzz .dat', 'aux .dat'),
    ]

    def test_device_names_are_refused(self):
        folder = z.work_dir('device_names')
        payload = damaged.write_payload(folder)
        for number, (built, patched) in enumerate(self.CASES):
            with self.subTest(patched):
                case = os.path.join(folder, 'case%d' % number)
                os.makedirs(case)
                good = damaged.build(os.path.join(case, 'good.exe'), payload, '--level', '0',
                                     '--checksum', 'off', '--add', payload[0] + '=' + built)
                exe = damaged.derive(good, damaged.installer_in(os.path.join(case, 'damaged')),
                                     damaged.replace_once(built.encode(), patched.encode()))
                self.run_refused(exe, stray_names={'zk-device-inner.txt'})


if __name__ == '__main__':
    z.main()
