#!/usr/bin/env python3
"""Damaged packages under Wine: whatever the damage, the installer shows the
"Bad CRC!" error box, starts nothing, writes nothing outside its
destination and exits with the invalid-package code."""
import glob
import os
import re
import struct
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402

ENGINE = z.testkit('sample_engine')
ENGINE_EXIT = 7
REFUSED = z.PACKAGE_INVALID
BAD_CRC_TEXT = ('ERROR\r\n\r\nBad CRC!\r\n'
                'This indicates that your setup file might be corrupted...\r\n')
# Unusual names, so that a copy found anywhere in the prefix is ours.
NOTES, DATA = 'zk-damaged-notes.txt', 'zk-damaged-data.txt'
BLOCK_LINE = re.compile(r'^Block\d+: offset=(\d+) (\w+) length=(-?\d+)(?: name="(.*?)")?')
desktop = None


def setUpModule():
    global desktop
    desktop = gui.Desktop('zk-damaged')


def installer_in(folder):
    return os.path.join(folder, desktop.installer)


def write_payload(folder):
    """A short file (stored even at level 9) and a compressible one, so that
    the package holds both block kinds after the engine."""
    notes, data = os.path.join(folder, 'notes.txt'), os.path.join(folder, 'data.txt')
    with open(notes, 'w') as f:
        f.write('notes\n')
    words = ['alpha', 'bravo', 'charlie', 'delta', 'echo', 'foxtrot', 'golf']
    with open(data, 'w') as f:
        for i in range(4000):
            f.write('%05d %s %s\n' % (i, words[i % len(words)], words[i * 3 % len(words)]))
    return notes, data


def build(path, payload, *options):
    """The engine comes first, so a damage in a later block must also
    withdraw a run entry that was already read."""
    notes, data = payload
    os.makedirs(os.path.dirname(path), exist_ok=True)
    z.pack('build', '--stub', z.STUB, '--out', path, '--add', ENGINE + '=setup.exe',
           '--run', 'setup.exe', '--add', notes + '=' + NOTES, '--add', data + '=' + DATA,
           *options)
    return path


def blocks(path):
    """[(offset, kind, length, name)] of every block, lists included."""
    found = []
    for line in z.pack('inspect', '--blocks', path).splitlines():
        match = BLOCK_LINE.match(line)
        if match:
            offset, kind, length, name = match.groups()
            found.append((int(offset), kind, int(length), name))
    return found


def block_named(path, name):
    return next(b for b in blocks(path) if b[3] == name)


def derive(source, target, edit):
    """A copy of `source` changed by `edit`(bytearray) -> bytes."""
    with open(source, 'rb') as f:
        data = bytearray(f.read())
    os.makedirs(os.path.dirname(target), exist_ok=True)
    with open(target, 'wb') as f:
        f.write(bytes(edit(data)))
    return target


def flip(offset):
    def edit(data):
        data[offset] ^= 0xFF
        return data
    return edit


def replace_once(old, new):
    def edit(data):
        if len(old) != len(new) or data.count(old) != 1:
            raise AssertionError('cannot patch %r into %r' % (new, old))
        at = data.index(old)
        data[at:at + len(old)] = new
        return data
    return edit


def set_length(offset, length):
    def edit(data):
        data[offset:offset + 4] = struct.pack('<i', length)
        return data
    return edit


def prefix_drive_c():
    return os.path.join(z.wine_env()['WINEPREFIX'], 'drive_c')


def copies_in_prefix(names):
    """Paths under the prefix's C: drive whose file name is one of `names`."""
    return [os.path.join(folder, f) for folder, _, files in os.walk(prefix_drive_c())
            for f in files if f in names]


class DamagedPackageRuns:
    """Runs a package and checks the whole refusal."""

    def run_refused(self, exe, *args, stray_names=()):
        folder = os.path.dirname(exe)
        record = os.path.join(os.path.dirname(folder), os.path.basename(folder) + '.rec')
        with gui.Installer(desktop, exe, record, *args, engine_exit=ENGINE_EXIT) as run:
            box = run.wait_for_box()
            self.assertEqual(box['title'], 'Error')
            self.assertEqual(box['text'], BAD_CRC_TEXT)
            self.assertEqual(box['buttons'], ['&OK'])
            self.assertTrue(desktop.press(gui.BOX, '&OK'))
            self.assertEqual(run.wait(), REFUSED)
            self.assertIsNone(run.engine_lines())
        # Nothing beside the package, and nothing of it left in the prefix
        # once the setup folder is gone.
        self.assertEqual(os.listdir(folder), [os.path.basename(exe)])
        names = {NOTES, DATA, *stray_names}
        self.assertEqual(copies_in_prefix(names), [])
        for name in stray_names:
            for place in (os.path.dirname(folder), '/'):
                self.assertFalse(os.path.exists(os.path.join(place, name)), (place, name))

    def run_accepted(self, exe):
        """The undamaged original: proves that the damage is what is refused."""
        record = exe + '.rec'
        with gui.Installer(desktop, exe, record, engine_exit=ENGINE_EXIT) as run:
            self.assertEqual(run.wait(), ENGINE_EXIT)
            self.assertIsNotNone(run.engine_lines())
        self.assertEqual(copies_in_prefix({NOTES, DATA}), [])


def zeroed(at, count):
    def edit(data):
        data[at:at + count] = bytes(count)
        return data
    return edit


def inverted(at, count):
    def edit(data):
        for i in range(at, at + count):
            data[i] ^= 0xFF
        return data
    return edit


def checksum_damage(good):
    """Any damage is seen by the checksum: [(name, edit, arguments)]."""
    size = os.path.getsize(good)
    engine = block_named(good, 'setup.exe*')
    notes = block_named(good, NOTES)
    data = block_named(good, DATA)
    return [
        ('flip-engine-block', flip(engine[0] + 4 + abs(engine[2]) // 2), ()),
        ('flip-data-block', flip(data[0] + 4 + abs(data[2]) // 2), ()),
        # Stored data: no zlib check behind the checksum.
        ('flip-stored-block', flip(notes[0] + 4 + abs(notes[2]) - 2), ()),
        ('cut-mid-block', lambda d, n=data[0] + 4 + abs(data[2]) // 2: d[:n], ()),
        ('cut-no-trailer', lambda d, n=data[0] + 4 + abs(data[2]): d[:n], ()),
        ('cut-last-byte', lambda d: d[:size - 1], ()),
        # "/hide" skips the window and the question, but the damaged-package
        # box is shown in every run.
        ('hidden', flip(engine[0] + 100), ('/hide',)),
    ]


def block_damage(good):
    """With the checksum off, damage only the block reader can see."""
    size = os.path.getsize(good)
    data_offset, data_kind, data_length, _ = block_named(good, DATA)
    notes_offset, notes_kind, _, _ = block_named(good, NOTES)
    if (data_kind, notes_kind) != ('zlib', 'stored'):
        raise AssertionError('unexpected block kinds %s, %s' % (data_kind, notes_kind))
    start = data_offset + 4
    return [
        ('zlib-header', zeroed(start, 2), ()),
        ('zlib-middle', inverted(start + data_length // 2, 16), ()),
        ('zlib-adler', inverted(start + data_length - 4, 4), ()),
        ('length-zlib-one-byte-past', set_length(data_offset, size - data_offset - 4 + 1), ()),
        ('length-zlib-largest', set_length(data_offset, 0x7FFFFFFF), ()),
        ('length-stored-largest', set_length(notes_offset, -0x7FFFFFFF), ()),
        ('length-stored-most-negative', set_length(notes_offset, -0x80000000), ()),
    ]


def group_damage(good):
    """Solid groups with the checksum off: their own check refuses them."""
    size = os.path.getsize(good)
    groups = [b for b in blocks(good) if b[1] == 'lzma']
    if not groups:
        raise AssertionError('no solid group in %s' % good)
    offset, _, length, _ = groups[-1]
    start = offset + 4
    return [
        ('group-tag', zeroed(start, 2), ()),
        ('group-content-size', inverted(start + 4, 2), ()),
        ('group-check-value', inverted(start + 8, 4), ()),
        ('group-properties', inverted(start + 12, 1), ()),
        ('group-middle', inverted(start + length // 2, 16), ()),
        ('group-end', inverted(start + length - 3, 3), ()),
        ('length-group-one-byte-past', set_length(offset, size - offset - 4 + 1), ()),
        ('length-group-short', set_length(offset, length - 7), ()),
        ('group-hidden', inverted(start + length // 2, 16), ('/hide',)),
    ]


class PackageDamage(DamagedPackageRuns):
    """One package built with the variant's options: its undamaged original
    runs its engine, and every damage of the variant's table is refused."""

    options = ()
    damages = None

    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('damaged_' + cls.__name__)
        payload = write_payload(cls.folder)
        cls.good = build(installer_in(os.path.join(cls.folder, 'good')), payload, *cls.options)

    def test_original_runs_its_engine(self):
        self.run_accepted(self.good)

    def test_damage_is_refused(self):
        for name, edit, args in type(self).damages(self.good):
            with self.subTest(name):
                exe = derive(self.good, installer_in(os.path.join(self.folder, name)), edit)
                self.run_refused(exe, *args)


def variant(name, options, damages):
    return type(name, (PackageDamage, unittest.TestCase),
                {'options': tuple(options), 'damages': staticmethod(damages)})


ChecksumDamage = variant('ChecksumDamage', [], checksum_damage)
# Stored blocks as well, as older builders wrote them where no checksum counts.
BlockDamage = variant('BlockDamage', ['--checksum', 'off', '--block-checks', 'never'],
                      block_damage)
GroupDamage = variant('GroupDamage', ['--compress', 'lzma', '--checksum', 'off'], group_damage)


class EscapingNames(DamagedPackageRuns, unittest.TestCase):
    """Stored names patched after the build (the builder refuses them)."""

    CASES = [
        # (name as built, name as patched in)
        ('zz\\zk-escaped-up.txt', '..\\zk-escaped-up.txt'),
        # The builder stores "\\" for "/": the separator is patched in too.
        ('zz_zk-escaped-slash.txt', '../zk-escaped-slash.txt'),
        ('a\\zz\\zz\\zk-escaped-inner.txt', 'a\\..\\..\\zk-escaped-inner.txt'),
        ('CC\\zk-escaped-drive.txt', 'C:\\zk-escaped-drive.txt'),
        ('CCzk-escaped-drive-relative.txt', 'C:zk-escaped-drive-relative.txt'),
        ('zzk-escaped-root.txt', '\\zk-escaped-root.txt'),
        ('zzzk-unc\\zk-escaped-unc.txt', '\\\\zk-unc\\zk-escaped-unc.txt'),
    ]

    def test_names_outside_the_destination(self):
        folder = z.work_dir('damaged_names')
        payload = write_payload(folder)
        temp = glob.glob(os.path.join(prefix_drive_c(), 'users', '*', 'Temp'))
        self.assertTrue(temp)
        for built, patched in self.CASES:
            stray = patched.replace('/', '\\').split('\\')[-1]
            with self.subTest(patched):
                case = os.path.join(folder, 'name-' + stray[:-4])
                os.makedirs(case)
                good = build(os.path.join(case, 'good.exe'), payload, '--level', '0',
                             '--checksum', 'off', '--block-checks', 'never',
                             '--add', payload[0] + '=' + built)
                exe = derive(good, installer_in(os.path.join(case, 'damaged')),
                             replace_once(built.encode(), patched.encode()))
                self.run_refused(exe, stray_names={stray})
                for place in temp:
                    self.assertFalse(os.path.exists(os.path.join(place, stray)))


if __name__ == '__main__':
    z.main()
