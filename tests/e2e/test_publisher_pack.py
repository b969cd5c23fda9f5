#!/usr/bin/env python3
"""zelkor-pack as a publisher uses it, proven on the shipped stub under
Wine: names and the run entry's tail with accented letters install under
their real names, and an installer above 50 MiB, which the package checksum
does not cover, still refuses a byte flipped in any block."""
import os
import re
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402

MIB = 1 << 20
ENGINE_EXIT = 7
BAD_CRC_TEXT = ('ERROR\r\n\r\nBad CRC!\r\n'
                'This indicates that your setup file might be corrupted...\r\n')
BLOCK_LINE = re.compile(r'^Block\d+: offset=(\d+) (\w+) length=(-?\d+) name="(.*?)"', re.M)


def pack_status(*args):
    """(exit status, standard output, standard error) of the native builder."""
    result = subprocess.run([z.PACK, *args], capture_output=True, text=True)
    return result.returncode, result.stdout, result.stderr


def file_blocks(path):
    """[(offset, kind, length, name)] of every file block."""
    return [(int(o), k, int(n), name)
            for o, k, n, name in BLOCK_LINE.findall(z.pack('inspect', '--blocks', path))]


class AccentedNames(unittest.TestCase):
    """A tree whose names (and the run entry's tail) carry letters beyond
    ASCII, packed from Linux, where names are UTF-8: the stub reads them in
    the ANSI code page and must write them under their real names."""

    TREE = {
        'Caf\u00e9 M\u00fcnster/\u00c4rger.txt': b'first',
        'Caf\u00e9 M\u00fcnster/na\u00efve/r\u00e9sum\u00e9.txt': b'second',
        '\u00c9t\u00e9 \u20ac.txt': b'third',
    }

    def test_names_and_tail_arrive_as_written(self):
        folder = z.work_dir('publisher_accents')
        payload = os.path.join(folder, 'payload')
        for name, data in self.TREE.items():
            path = os.path.join(payload, name)
            os.makedirs(os.path.dirname(path), exist_ok=True)
            with open(path, 'wb') as f:
                f.write(data)
        target = os.path.join(folder, 'My \u00c4pp')
        exe = os.path.join(folder, 'setup.exe')
        kit.build_installer(exe, payload, tail='/InstallTo="%s"' % z.win_path(target))
        record = os.path.join(folder, 'engine.rec')
        self.assertEqual(kit.run_raw('"%s" /hide' % z.win_path(exe),
                                     kit.engine_env(record, exit_code=ENGINE_EXIT)), ENGINE_EXIT)
        # The engine got the tail in the code page...
        command_line = kit.record_value(record, 'commandline')
        self.assertIn('/InstallTo="%s"' % z.win_path(target), command_line)
        # ...and the files, under their real names, went where it said.
        for name, data in self.TREE.items():
            with open(os.path.join(target, name), 'rb') as f:
                self.assertEqual(f.read(), data, name)
        self.assertFalse(any('\u00c3' in name for _, _, names in os.walk(folder)
                             for name in names), 'a name arrived as UTF-8 bytes')

    def test_a_character_the_code_page_cannot_hold_is_refused(self):
        folder = z.work_dir('publisher_accents_refused')
        payload = os.path.join(folder, 'payload')
        os.makedirs(payload)
        with open(os.path.join(payload, '\u0416.txt'), 'wb') as f:
            f.write(b'x')
        status, _, error = pack_status('build', '--stub', z.STUB, '--out',
                                       os.path.join(folder, 'setup.exe'), '--add', payload,
                                       '--add', kit.ENGINE + '=setup.exe', '--run', 'setup.exe')
        self.assertEqual(status, 1, error)
        self.assertIn('\u0416.txt: "\u0416" (U+0416) has no form in Windows-1252', error)
        self.assertFalse(os.path.exists(os.path.join(folder, 'setup.exe')))


class BigInstaller(unittest.TestCase):
    """60 MiB of files, more than the stub's checksum covers: every block
    carries its zlib check, and a byte flipped in any of them is refused by
    inspect --verify, by extract and by the stub."""

    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop('zk-big')
        cls.folder = z.work_dir('publisher_big')
        cls.payload = os.path.join(cls.folder, 'payload')
        os.makedirs(cls.payload)
        # Random bytes do not compress: the installer stays above 50 MiB.
        for name, size in (('media.bin', 44 * MIB), ('data.bin', 12 * MIB), ('small.txt', 5000)):
            with open(os.path.join(cls.payload, name), 'wb') as f:
                f.write(os.urandom(size))
        cls.good = cls.build('good', '--level', '1')

    @classmethod
    def build(cls, name, *options):
        folder = os.path.join(cls.folder, name)
        os.makedirs(folder)
        exe = os.path.join(folder, cls.desktop.installer)
        z.pack('build', '--stub', z.STUB, '--out', exe, '--add', cls.payload,
               '--add', kit.ENGINE + '=setup.exe', '--run', 'setup.exe', *options)
        return exe

    def damaged_copy(self, source, name, offset):
        folder = os.path.join(self.folder, name)
        os.makedirs(folder)
        target = os.path.join(folder, self.desktop.installer)
        with open(source, 'rb') as f:
            data = bytearray(f.read())
        data[offset] ^= 0x10
        with open(target, 'wb') as f:
            f.write(data)
        return target

    def run_installer(self, exe):
        """The stub's whole exit code; a "Bad CRC!" box is answered."""
        with gui.Installer(self.desktop, exe, exe + '.rec', '/hide',
                           engine_exit=ENGINE_EXIT) as run:
            while run.process.poll() is None:
                if self.desktop.exists(gui.BOX):
                    box = run.wait_for_box()
                    self.assertEqual(box['text'], BAD_CRC_TEXT)
                    self.assertTrue(self.desktop.press(gui.BOX, '&OK'))
                    break
                z.wait_until(lambda: run.process.poll() is not None, timeout=0.5)
            status = run.wait(timeout=300)
            ran = run.engine_lines() is not None
        return status, ran

    def test_original_is_checked_block_by_block_and_runs(self):
        self.assertGreater(os.path.getsize(self.good), 52428800)
        report = z.pack('inspect', self.good)
        self.assertIn('\nChecksumVerdict: off above 50 MiB\n', report)
        self.assertIn('\nIntegrity: checksum off above 50 MiB; every block carries a zlib check '
                      '(inspect --verify inflates them)\n', report)
        status, out, _ = pack_status('inspect', '--verify', self.good)
        self.assertEqual(status, 0)
        self.assertIn('\nIntegrity: checksum off above 50 MiB; every block verified\n', out)
        self.assertEqual({kind for _, kind, _, _ in file_blocks(self.good)}, {'zlib'})
        self.assertEqual(self.run_installer(self.good), (ENGINE_EXIT, True))

    def test_a_flipped_byte_in_any_block_is_refused(self):
        blocks = file_blocks(self.good)
        media = [b for b in blocks if b[3] == 'media.bin']
        cases = {
            'first-block-middle': blocks[0][0] + 4 + blocks[0][2] // 2,
            'media-middle-block': media[len(media) // 2][0] + 4 + 1000,
            'small-check-value': [b for b in blocks if b[3] == 'small.txt'][0][0] + 4 +
                                 [b for b in blocks if b[3] == 'small.txt'][0][2] - 1,
            'last-block-middle': blocks[-1][0] + 4 + blocks[-1][2] // 2,
        }
        for name, offset in cases.items():
            with self.subTest(name):
                exe = self.damaged_copy(self.good, name, offset)
                status, out, _ = pack_status('inspect', '--verify', exe)
                self.assertEqual(status, 1, out)
                self.assertIn('\nIntegrity: damaged: ', out)
                dest = os.path.join(self.folder, name, 'extracted')
                status, _, error = pack_status('extract', exe, dest)
                self.assertEqual(status, 1, error)
                self.assertFalse(os.path.exists(dest))
                self.assertEqual(self.run_installer(exe), (z.PACKAGE_INVALID, False))
                os.remove(exe)

    def test_stored_blocks_of_other_builders_are_not_verifiable(self):
        """As older builders wrote them: nothing checks a stored block above
        50 MiB, so the stub installs a damaged file. inspect says so."""
        old = self.build('old', '--level', '1', '--block-checks', 'never')
        stored = [b for b in file_blocks(old) if b[1] == 'stored' and b[3] == 'data.bin']
        self.assertTrue(stored)
        status, out, _ = pack_status('inspect', '--verify', old)
        self.assertEqual(status, 0)
        self.assertRegex(out, r'\nIntegrity: checksum off above 50 MiB; \d+ stored blocks not '
                              r'verifiable \(no checksum or zlib check covers them\)')
        exe = self.damaged_copy(old, 'old-damaged', stored[0][0] + 4 + 1000)
        self.assertEqual(self.run_installer(exe), (ENGINE_EXIT, True))
        status, _, error = pack_status('extract', exe, os.path.join(self.folder, 'old-out'))
        self.assertEqual(status, 0, error)
        self.assertIn('are not verifiable', error)


if __name__ == '__main__':
    z.main()
