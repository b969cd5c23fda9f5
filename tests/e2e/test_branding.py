#!/usr/bin/env python3
"""Branding under Wine: an installer built with --icon and --version-info
reports the given product, company, description, version and copyright
through GetFileVersionInfo, the shell extracts the given icon from it, it
runs and installs like any other, and the update agent it writes carries
the same branding."""
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402

# One colour per icon size, so that the pixel the shell shows names the image.
LARGE, SMALL = 0x1E90FF, 0xFF4500
VERSION_INFO = {
    'ProductName': 'Editor Pro',
    'CompanyName': 'Acme Software',
    'FileDescription': 'Editor Pro Setup',
    'LegalCopyright': '(c) 2026 Acme Software',
}


def bitmap_image(size, colour):
    """A 32-bit icon image: header, pixels bottom-up, an empty mask."""
    header = struct.pack('<IiiHHIIiiII', 40, size, 2 * size, 1, 32, 0, 0, 0, 0, 0, 0)
    pixel = struct.pack('<I', 0xFF000000 | colour)
    mask = bytes((size + 31) // 32 * 4 * size)
    return header + pixel * (size * size) + mask


def icon_file(images):
    """An .ico of (size, image bytes), planes and depth left 0 as many are."""
    directory = struct.pack('<HHH', 0, 1, len(images))
    offset = 6 + 16 * len(images)
    data = b''
    for size, image in images:
        directory += struct.pack('<BBBBHHII', size, size, 0, 0, 0, 0, len(image), offset)
        offset += len(image)
        data += image
    return directory + data


def probe(exe):
    """What resource_probe reads of `exe` as Windows does: {name: value}."""
    result = subprocess.run([z.WINE, z.testkit('resource_probe'), z.win_path(exe)],
                            env=z.wine_env(), stdin=subprocess.DEVNULL, capture_output=True,
                            timeout=2 * z.FIRST_WINDOW_S)
    output = result.stdout.decode('latin-1')
    return dict(line.split('=', 1) for line in output.splitlines() if '=' in line)


class Branding(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('branding')
        cls.payload = os.path.join(cls.folder, 'payload')
        cls.files = kit.make_payload(cls.payload)
        cls.icon = os.path.join(cls.folder, 'editor.ico')
        with open(cls.icon, 'wb') as f:
            f.write(icon_file([(16, bitmap_image(16, SMALL)), (32, bitmap_image(32, LARGE))]))
        cls.exe = os.path.join(cls.folder, 'EditorSetup.exe')
        cls.installed = os.path.join(cls.folder, 'installed')
        options = ['--icon', cls.icon, '--version-info', 'Version=5.2.1',
                   '--create-agent', '--agent-name', 'EditorAgent.exe', '--unsigned']
        for key, value in VERSION_INFO.items():
            options += ['--version-info', '%s=%s' % (key, value)]
        kit.build_installer(cls.exe, cls.payload, *options,
                            tail='/InstallTo="%s"' % z.win_path(cls.installed))

    def check_branded(self, exe):
        found = probe(exe)
        for key, value in VERSION_INFO.items():
            self.assertEqual(found.get(key), value, key)
        self.assertEqual(found.get('FileVersion'), '5.2.1')
        self.assertEqual(found.get('ProductVersion'), '5.2.1')
        self.assertEqual(found.get('FixedFileVersion'), '5.2.1.0')
        self.assertEqual(found.get('FixedProductVersion'), '5.2.1.0')
        self.assertEqual(found.get('IconCount'), '1')
        self.assertEqual(found.get('IconSize'), '32x32')
        self.assertEqual(found.get('IconPixel'), '%06X' % LARGE)
        return found

    def test_the_stub_as_built_is_ours(self):
        found = probe(z.STUB)
        self.assertEqual(found.get('ProductName'), 'Zelkor Installation Suite')
        self.assertNotEqual(found.get('IconPixel'), '%06X' % LARGE)

    def test_windows_reads_the_given_branding(self):
        found = self.check_branded(self.exe)
        self.assertEqual(found.get('OriginalFilename'), 'EditorSetup.exe')
        self.assertNotIn('InternalName', found)
        self.assertIn('ChecksumVerdict: PASS\n', z.pack('inspect', self.exe))

    def test_the_branded_installer_runs_and_its_agent_keeps_the_branding(self):
        record = os.path.join(self.folder, 'engine.rec')
        self.assertEqual(kit.run_raw('"%s" /hide' % z.win_path(self.exe),
                                     kit.engine_env(record, exit_code=3)), 3)
        for name, data in self.files.items():
            with open(os.path.join(self.installed, *name.split('\\')), 'rb') as f:
                self.assertEqual(f.read(), data, name)
        # The engine copied the agent the installer wrote beside it.
        self.check_branded(os.path.join(self.installed, 'EditorAgent.exe'))


if __name__ == '__main__':
    z.main()
