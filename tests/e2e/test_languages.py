"""Names and texts in any script: a package built with --code-page utf-8
installs its files under their exact Unicode names and shows its Cyrillic
texts as Cyrillic, on a Western (1252) and on a Cyrillic (1251) system; a
package made before UTF-8 (a fixture of the builder of that time) still
extracts byte for byte. Screenshots of the boxes go to the work folder."""
import os
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import screenshots  # noqa: E402
import installer_kit as kit  # noqa: E402

ENGINE = z.testkit('sample_engine')
# The package part (descriptor lists, blocks, trailer) of an installer the
# builder made before UTF-8 (commit 01051b9), from four files stamped
# 2021-03-01 12:00 and with --no-run-entry --title "Café Jürgen":
# the bytes after its DataOffset, as written.
FIXTURE = os.path.join(z.SOURCE, 'tests', 'e2e', 'fixtures', 'package_1252.bin')
CYRILLIC_TITLE = 'Установка Привета'
WESTERN_TITLE = 'Été à Jürgen'
FILES = {'Привет.txt': 'Привет, мир\r\n'.encode('utf-8'),
         '数据.bin': bytes(range(256)) * 3,
         'Été\\Jürgen.txt': b'accented\r\n'}
# What the fixture holds, by the names a 1252 system gives its bytes.
FIXTURE_FILES = {'Jürgen.txt': 'Grüße aus Köln\r\n'.encode('cp1252'),
                 'größe.dat': b'',
                 'readme.txt': b'plain ascii\r\n',
                 'Übersicht/café.bin': bytes(range(256)) * 12}
# A Western system as Wine runs here, and a Cyrillic one (design.md, 9).
WESTERN = {'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8'}
CYRILLIC = {'LANG': 'ru_RU.UTF-8', 'LC_ALL': 'ru_RU.UTF-8'}
CODE_PAGES = {'western': '1252', 'cyrillic': '1251'}


def installed_files(folder):
    found = {}
    for root, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(root, name)
            with open(path, 'rb') as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


def checksum(image):
    """The package checksum of a stub image that records its logical size."""
    logical = struct.unpack_from('<I', image, 0xFC)[0]
    remaining = logical - 74 - 512
    total, at = 0, 512
    while True:
        block = image[at:at + 4096]
        at += len(block)
        for i in range(len(block) // 4):
            remaining -= 4
            if remaining > 4:
                total = (total + struct.unpack_from('<I', block, 4 * i)[0]) & 0xFFFFFFFF
        if remaining > 4:
            total = (total + 1234) & 0xFFFFFFFF
        if len(block) < 4096:
            return total


def installer_from_fixture(path, install_to):
    """Today's stub with the fixture's package bytes as they are, and one
    block more: the sample engine as run entry, stored."""
    with open(z.STUB, 'rb') as f:
        stub = f.read()
    with open(FIXTURE, 'rb') as f:
        package = f.read()
    body, trailer = package[:-74], bytearray(package[-74:])
    with open(ENGINE, 'rb') as f:
        engine = f.read()
    content = ('|setup.exe* /InstallTo="%s"|0|' % install_to).encode('ascii') + b'\0' + engine
    block = struct.pack('<i', -len(content)) + content
    struct.pack_into('<I', trailer, 4, len(stub))
    struct.pack_into('<I', trailer, 8, struct.unpack_from('<I', trailer, 8)[0] + 1)
    for entry in range(9):
        at = 28 + 4 * entry
        struct.pack_into('<I', trailer, at, struct.unpack_from('<I', trailer, at)[0] +
                         len(engine) + 65536)
    image = bytearray(stub + body + block + trailer)
    struct.pack_into('<II', image, 0xF8, 0, len(image))
    struct.pack_into('<I', image, len(image) - 74 + 16, checksum(image))
    with open(path, 'wb') as f:
        f.write(image)


def has_locale(name):
    listed = subprocess.run(['locale', '-a'], capture_output=True, text=True).stdout.split()
    return name.lower().replace('-', '') in [n.lower().replace('-', '') for n in listed]


class Utf8Package(unittest.TestCase):
    def install(self, name, system, title):
        """Builds the UTF-8 package titled `title`, answers its free-space
        question with Yes on `system`; returns what the box and the stub's
        window showed, and the files the engine found beside it."""
        if system is CYRILLIC and not has_locale('ru_RU.UTF-8'):
            self.skipTest('ru_RU.UTF-8 is not generated (locale-gen)')
        folder = z.work_dir('languages_' + name)
        payload = os.path.join(folder, 'payload')
        for stored, data in FILES.items():
            path = os.path.join(payload, *stored.split('\\'))
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as f:
                f.write(data)
        installed = os.path.join(folder, 'installed')
        desktop = gui.Desktop('zk-languages-' + name)
        exe = os.path.join(folder, desktop.installer)
        z.pack('build', '--stub', z.STUB, '--out', exe, '--code-page', 'utf-8', '--title', title,
               '--ask-before-extract', '--add', payload, '--add', ENGINE + '=setup.exe',
               '--run', 'setup.exe /InstallTo="%s"' % z.win_path(installed))
        shot = os.path.join(folder, 'message-box.png')
        record = os.path.join(folder, 'engine.rec')
        run = gui.Installer(desktop, exe, record)
        run.env.update(system)
        with run:
            run.wait_for_box()
            code, pairs = desktop.helper('utext', gui.BOX)
            self.assertEqual(code, 0)
            box = {}
            for key, value in pairs:
                box.setdefault(key, []).append(gui.unescape(value.encode('latin-1').decode()))
            screenshots.grab(desktop, desktop.geometry(gui.BOX).window, shot)
            code, pairs = desktop.helper('utext', z.win_path(exe))
            window = {k: gui.unescape(v.encode('latin-1').decode()) for k, v in pairs}
            self.assertTrue(desktop.press(gui.BOX, '&Yes'))
            self.assertEqual(run.wait(), 0)
        print('screenshot of the box (%s): %s' % (name, shot))
        self.assertEqual(kit.record_value(record, 'acp'), CODE_PAGES[name])
        files = installed_files(installed)
        files.pop('setup.exe', None)
        self.assertEqual(files, {k.replace('\\', '/'): v for k, v in FILES.items()})
        return box, window

    def test_cyrillic_on_a_western_system(self):
        box, window = self.install('western', WESTERN, CYRILLIC_TITLE)
        self.assertIn(CYRILLIC_TITLE, box['text'][0])
        self.assertEqual(window['title'], CYRILLIC_TITLE)

    def test_western_accents_on_a_cyrillic_system(self):
        box, window = self.install('cyrillic', CYRILLIC, WESTERN_TITLE)
        self.assertIn(WESTERN_TITLE, box['text'][0])
        self.assertEqual(window['title'], WESTERN_TITLE)


class PackageBeforeUtf8(unittest.TestCase):
    def test_extracts_byte_for_byte(self):
        folder = z.work_dir('languages_fixture')
        installed = os.path.join(folder, 'installed')
        exe = os.path.join(folder, 'fixture.exe')
        installer_from_fixture(exe, z.win_path(installed))
        env = dict(WESTERN, ZELKOR_ENGINE_RECORD=z.win_path(os.path.join(folder, 'engine.rec')))
        self.assertEqual(z.start(exe, '/quiet', env=env).wait(), 0)
        files = installed_files(installed)
        files.pop('setup.exe', None)
        self.assertEqual(files, FIXTURE_FILES)


if __name__ == '__main__':
    z.main()
