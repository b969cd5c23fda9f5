#!/usr/bin/env python3
"""Signing an installer with osslsigncode, as the README says: with a test
CA made here (no key is kept), the signature verifies, covers the package,
stands apart in inspect (physical size beyond the logical one, checksum
still passing), and the signed installer runs under Wine and installs the
same files as the unsigned one."""
import os
import re
import shutil
import struct
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402

LEAF_EXTENSIONS = '''basicConstraints=CA:FALSE
keyUsage=critical,digitalSignature
extendedKeyUsage=codeSigning
'''


def run(*command):
    result = subprocess.run(command, capture_output=True, text=True)
    return result.returncode, result.stdout + result.stderr


def report_value(report, name):
    return int(re.search(r'^%s: (\d+)$' % name, report, re.M).group(1))


def windows_checksum(data, at=0x158):
    """The PE checksum as Windows computes it (CheckSumMappedFile): 16-bit
    words with the carry folded back, the field taken as 0, a last odd byte
    as a word of its own, and the file's length added."""
    total = 0
    for i in range(0, len(data), 2):
        if i not in (at, at + 2):
            total += data[i] | (data[i + 1] << 8 if i + 1 < len(data) else 0)
            total = (total & 0xFFFF) + (total >> 16)
    return ((total & 0xFFFF) + (total >> 16)) + len(data)


def files_below(folder):
    found = {}
    for parent, _, names in os.walk(folder):
        for name in names:
            path = os.path.join(parent, name)
            with open(path, 'rb') as f:
                found[os.path.relpath(path, folder)] = f.read()
    return found


class Signing(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ('osslsigncode', 'openssl'):
            if not shutil.which(tool):
                raise unittest.SkipTest('%s is not installed (scripts/bootstrap.sh)' % tool)
        cls.folder = z.work_dir('signing')
        keys = os.path.join(cls.folder, 'keys')
        os.makedirs(keys)
        cls.ca = os.path.join(keys, 'ca.pem')
        ca_key = os.path.join(keys, 'ca.key')
        cls.cert = os.path.join(keys, 'publisher.pem')
        cls.key = os.path.join(keys, 'publisher.key')
        request = os.path.join(keys, 'publisher.csr')
        extensions = os.path.join(keys, 'leaf.cnf')
        with open(extensions, 'w') as f:
            f.write(LEAF_EXTENSIONS)
        for command in (
                ['openssl', 'req', '-x509', '-newkey', 'rsa:2048', '-nodes', '-keyout', ca_key,
                 '-out', cls.ca, '-days', '2', '-subj', '/CN=Zelkor Test CA',
                 '-addext', 'basicConstraints=critical,CA:TRUE',
                 '-addext', 'keyUsage=critical,keyCertSign,cRLSign'],
                ['openssl', 'req', '-newkey', 'rsa:2048', '-nodes', '-keyout', cls.key,
                 '-out', request, '-subj', '/CN=Zelkor Test Publisher'],
                ['openssl', 'x509', '-req', '-in', request, '-CA', cls.ca, '-CAkey', ca_key,
                 '-CAcreateserial', '-out', cls.cert, '-days', '2', '-extfile', extensions]):
            status, output = run(*command)
            if status != 0:
                raise AssertionError('%s failed:\n%s' % (' '.join(command), output))

        cls.payload = os.path.join(cls.folder, 'payload')
        cls.files = kit.make_payload(cls.payload)
        cls.unsigned = os.path.join(cls.folder, 'unsigned', 'Setup.exe')
        cls.signed = os.path.join(cls.folder, 'signed', 'Setup.exe')
        for exe in (cls.unsigned, cls.signed):
            os.makedirs(os.path.dirname(exe))
        kit.build_installer(cls.unsigned, cls.payload)
        status, output = run('osslsigncode', 'sign', '-certs', cls.cert, '-key', cls.key,
                             '-n', 'Zelkor signing test', '-in', cls.unsigned, '-out', cls.signed)
        if status != 0:
            raise AssertionError('osslsigncode sign failed:\n' + output)

    def test_the_signature_verifies_and_covers_the_package(self):
        status, output = run('osslsigncode', 'verify', '-CAfile', self.ca, '-in', self.signed)
        self.assertEqual(status, 0, output)
        self.assertIn('Signature verification: ok', output)
        # One byte of a packed file changed: the signature no longer holds.
        with open(self.signed, 'rb') as f:
            data = bytearray(f.read())
        data[os.path.getsize(z.STUB) + 1000] ^= 1
        tampered = os.path.join(self.folder, 'tampered.exe')
        with open(tampered, 'wb') as f:
            f.write(data)
        status, output = run('osslsigncode', 'verify', '-CAfile', self.ca, '-in', tampered)
        self.assertNotEqual(status, 0, output)

    def test_the_pe_checksum_holds_in_the_stub_and_every_installer(self):
        # What Windows and signing tools check; a stale one is a warning in
        # every verification and a refusal where checksums are enforced.
        branded = os.path.join(self.folder, 'Branded.exe')
        kit.build_installer(branded, self.payload, '--version-info', 'ProductName=Checked',
                            '--append-bytes', '3')
        for exe in (z.STUB, self.unsigned, branded, self.signed):
            with open(exe, 'rb') as f:
                data = f.read()
            self.assertEqual(struct.unpack_from('<I', data, 0x158)[0], windows_checksum(data),
                             exe)
            # osslsigncode leaves out the last byte of a file of odd length,
            # which Windows sums: they agree on every even one.
            if len(data) % 2 == 0:
                status, output = run('osslsigncode', 'verify', '-in', exe)
                self.assertNotIn('invalid PE checksum', output, exe)

    def test_the_build_signs_through_its_hook(self):
        hooked = os.path.join(self.folder, 'hooked', 'Setup.exe')
        os.makedirs(os.path.dirname(hooked))
        command = ('osslsigncode sign -certs "%s" -key "%s" -n "Zelkor signing test" '
                   '-in {in} -out {out}' % (self.cert, self.key))
        kit.build_installer(hooked, self.payload, '--authenticode-command', command)
        status, output = run('osslsigncode', 'verify', '-CAfile', self.ca, '-in', hooked)
        self.assertEqual(status, 0, output)
        self.assertIn('Signature verification: ok', output)
        self.assertIn('ChecksumVerdict: PASS\n', z.pack('inspect', hooked))
        target = os.path.join(self.folder, 'installed-hooked')
        status = kit.run_raw('"%s" /hide /InstallTo="%s"' % (z.win_path(hooked),
                                                              z.win_path(target)),
                             kit.engine_env(os.path.join(self.folder, 'hooked.rec'),
                                            exit_code=0))
        self.assertEqual(status, 0)
        self.assertEqual(files_below(target), files_below(self.payload))

    def test_inspect_shows_the_signature_apart(self):
        report = z.pack('inspect', self.signed)
        unsigned_size = os.path.getsize(self.unsigned)
        self.assertEqual(report_value(report, 'PhysicalSize'), os.path.getsize(self.signed))
        self.assertEqual(report_value(report, 'LogicalSize'), unsigned_size)
        self.assertGreater(report_value(report, 'PhysicalSize'), unsigned_size)
        self.assertIn('ChecksumVerdict: PASS\n', report)
        # The package reads as before: the same blocks at the same places.
        def blocks(exe):
            return [line for line in z.pack('inspect', '--blocks', exe).splitlines()
                    if line.startswith('Block')]
        self.assertEqual(blocks(self.signed), blocks(self.unsigned))

    def test_the_signed_installer_installs_the_same_files(self):
        installed = {}
        for name, exe in (('unsigned', self.unsigned), ('signed', self.signed)):
            target = os.path.join(self.folder, 'installed-' + name)
            record = os.path.join(self.folder, name + '.rec')
            status = kit.run_raw('"%s" /hide /InstallTo="%s"' % (z.win_path(exe),
                                                                  z.win_path(target)),
                                 kit.engine_env(record, exit_code=0))
            self.assertEqual(status, 0, name)
            self.assertIsNotNone(kit.record_value(record, 'commandline'), name)
            installed[name] = files_below(target)
        self.assertEqual(installed['signed'], installed['unsigned'])
        self.assertEqual(sorted(installed['signed']),
                         sorted(n.replace('\\', '/') for n in self.files))


if __name__ == '__main__':
    z.main()
