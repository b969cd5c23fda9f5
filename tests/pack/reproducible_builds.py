#!/usr/bin/env python3
"""Two builds of the same inputs are the same bytes, for every command of
zelkor-pack, tokens and time stamps included: once in another folder, at
other file times after SOURCE_DATE_EPOCH and in another time zone, and once
without SOURCE_DATE_EPOCH from the same tree."""
import filecmp
import os
import random
import shutil
import subprocess
import sys
import tempfile

PACK = os.environ['ZELKOR_PACK']
BUILD = os.environ.get('ZELKOR_BUILD', tempfile.gettempdir())
EPOCH = 1700000000


# The head of an x86 Windows program, which the builder takes as a run entry.
ENGINE = (b'MZ' + bytes(0x3A) + b'\x40\0\0\0' + b'PE\0\0\x4c\x01' + bytes(16) +
          b'\x02\x01' + bytes(0x1A8))


def make_tree(root, mtime):
    files = {
        'setup.exe': ENGINE,
        'data/big.bin': random.Random(7).randbytes(600000),
        'data/Caf\u00e9.txt': b'accented',
        'empty.txt': b'',
    }
    for name, data in files.items():
        path = os.path.join(root, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, 'wb') as f:
            f.write(data)
        os.utime(path, (mtime, mtime))
    languages = os.path.join(root, '..', 'languages.txt')
    with open(languages, 'w', encoding='utf-8') as f:
        f.write('[English]\ns1=Extracting...\n[French]\ns1=Extraction des fichiers\u2026\n')
    return languages


def run_all(folder, tree, languages, key, env):
    """Every command once; returns the files written, by name."""
    def pack(*args):
        subprocess.run([PACK, *args], check=True, env=env, stdout=subprocess.DEVNULL)

    stub = os.path.join(folder, 'stub.exe')
    image = bytearray(0x300)
    image[0:2], image[0x100:0x102] = b'MZ', b'PE'
    with open(stub, 'wb') as f:
        f.write(image)
    out = os.path.join(folder, 'out')
    os.makedirs(out)
    setup = os.path.join(out, 'Setup.exe')
    pack('build', '--stub', stub, '--out', setup, '--add', tree, '--run', 'setup.exe /S',
         '--languages', languages, '--agent-token-text', 'publisher',
         '--web-token-text', 'web publisher', '--volume-size', '400000', '--sign-key', key)
    pack('build', '--stub', stub, '--out', os.path.join(out, 'Lzma.exe'), '--add', tree,
         '--run', 'setup.exe /S', '--compress', 'lzma', '--volume-size', '400000')
    pack('build', '--stub', stub, '--out', os.path.join(out, 'Web.exe'), '--web-installer',
         '--web-base-url', 'http://example.invalid/', '--web-setup-name', 'Setup.exe',
         '--web-token-text', 'web publisher', '--sign-key', key, '--web-setup-file', setup)
    pack('info', '--out', os.path.join(out, 'Editor.info'), '--version', '2', '--base-url',
         'http://example.invalid/', '--installer', setup)
    # Signed: the sequence and the expiry are dated as the stamp is.
    pack('info', '--out', os.path.join(out, 'Signed.info'), '--version', '2', '--base-url',
         'http://example.invalid/', '--installer', setup, '--program-name', 'Caf\u00e9',
         '--sign-key', key)
    pack('original', '--out', os.path.join(out, 'Editor.original'), '--version', '1')
    pack('token-file', '--token', 'publisher', '--out', os.path.join(out, 'News.txt'),
         '--page-text', 'News', '--scramble')
    with open(os.path.join(out, 'token.txt'), 'wb') as f:
        f.write(subprocess.run([PACK, 'token', 'publisher'], check=True, env=env,
                               capture_output=True).stdout)
    return out


def main():
    work = tempfile.mkdtemp(prefix='reproducible-', dir=BUILD)
    try:
        # One publisher key for every run, made here and thrown away.
        key = os.path.join(work, 'publisher')
        subprocess.run([PACK, 'keygen', '--out', key], check=True, stdout=subprocess.DEVNULL)
        key += '.key'
        outputs = []
        for i, (mtime, zone) in enumerate(((EPOCH + 1000, 'UTC'), (EPOCH + 99999, 'Asia/Tokyo'))):
            folder = os.path.join(work, 'run%d' % i)
            tree = os.path.join(folder, 'tree-%d' % i)
            languages = make_tree(tree, mtime)
            env = dict(os.environ, SOURCE_DATE_EPOCH=str(EPOCH), TZ=zone)
            outputs.append(run_all(folder, tree, languages, key, env))
        # Without SOURCE_DATE_EPOCH, the same tree twice.
        env = dict(os.environ)
        env.pop('SOURCE_DATE_EPOCH', None)
        plain = []
        tree = os.path.join(work, 'plain', 'tree')
        languages = make_tree(tree, EPOCH)
        for i in range(2):
            folder = os.path.join(work, 'plain', str(i))
            os.makedirs(folder)
            plain.append(run_all(folder, tree, languages, key, env))
        failures = []
        for first, second, skip in ((outputs[0], outputs[1], ()),
                                    (plain[0], plain[1], ('Editor.info', 'Signed.info'))):
            names = sorted(os.listdir(first))
            # Volume 2 as well: Setup.exe.002.
            if names != sorted(os.listdir(second)) or len(names) < 7:
                failures.append('different files: %s, %s' % (names, os.listdir(second)))
            for name in names:
                # Without the epoch, a publication is stamped with its time.
                if name in skip:
                    continue
                if not filecmp.cmp(os.path.join(first, name), os.path.join(second, name),
                                   shallow=False):
                    failures.append('%s differs between %s and %s' % (name, first, second))
        for failure in failures:
            print('FAIL:', failure)
        print('%d outputs compared' % (2 * len(os.listdir(outputs[0]))))
        return 1 if failures else 0
    finally:
        shutil.rmtree(work, ignore_errors=True)


if __name__ == '__main__':
    sys.exit(main())
