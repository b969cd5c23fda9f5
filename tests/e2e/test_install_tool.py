#!/usr/bin/env python3
"""zelkor-pack shipped like a tool: the Debian package CPack builds installs
into a clean root, where zelkor-pack builds an installer without --stub
(from the stub installed beside it) that runs under Wine; cmake --install
under another prefix and DESTDIR works the same; man -l renders the manual
page (compressed), which names every option --help names."""
import glob
import gzip
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402


def run(*command, env=None, cwd=None):
    result = subprocess.run(command, capture_output=True, text=True, env=env, cwd=cwd)
    if result.returncode != 0:
        raise AssertionError('%s failed (%d):\n%s%s' % (' '.join(command), result.returncode,
                                                        result.stdout, result.stderr))
    return result.stdout


def read(path):
    with open(path, 'rb') as f:
        return f.read()


class InstalledTool(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        for tool in ('cpack', 'dpkg', 'man'):
            if not shutil.which(tool):
                raise unittest.SkipTest('%s is not installed (scripts/bootstrap.sh)' % tool)
        cls.folder = z.work_dir('install_tool')
        cls.payload = os.path.join(cls.folder, 'payload')
        cls.files = kit.make_payload(cls.payload)

    def build_without_stub(self, program, name):
        """Builds an installer with `program` and no --stub; returns its path."""
        out = os.path.join(self.folder, name, 'Setup.exe')
        os.makedirs(os.path.dirname(out))
        run(program, 'build', '--out', out, '--add', self.payload,
            '--add', kit.ENGINE + '=setup.exe', '--run', 'setup.exe')
        return out

    def check_runs(self, exe):
        installed = os.path.join(os.path.dirname(exe), 'installed')
        record = exe + '.rec'
        self.assertEqual(kit.run_raw('"%s" /hide /InstallTo="%s"' % (z.win_path(exe),
                                                                    z.win_path(installed)),
                                     kit.engine_env(record, exit_code=5)), 5)
        for name, data in self.files.items():
            self.assertEqual(read(os.path.join(installed, *name.split('\\'))), data, name)

    def test_the_debian_package_installs_into_a_clean_root_and_builds(self):
        packages = os.path.join(self.folder, 'packages')
        run('cpack', '-G', 'DEB', '--config', os.path.join(z.BUILD, 'CPackConfig.cmake'),
            '-B', packages, cwd=self.folder)
        deb, = glob.glob(os.path.join(packages, 'zelkor-pack_*.deb'))
        fields = run('dpkg-deb', '-f', deb, 'Package', 'Depends')
        self.assertIn('Package: zelkor-pack', fields)
        self.assertRegex(fields, r'Depends: .*libc6')
        contents = run('dpkg-deb', '-c', deb)
        for path in ('./usr/bin/zelkor-pack', './usr/share/zelkor/Stub.exe',
                     './usr/share/zelkor/x86_64/Stub.exe', './usr/share/man/man1/zelkor-pack.1.gz'):
            self.assertRegex(contents, r'\s%s\n' % re.escape(path))

        # A root with nothing in it but an empty package database: what the
        # package brings is all there is (the libraries it names come from
        # this machine).
        root = os.path.join(self.folder, 'root')
        admin = os.path.join(root, 'var', 'lib', 'dpkg')
        for sub in ('info', 'updates'):
            os.makedirs(os.path.join(admin, sub))
        for name in ('status', 'available'):
            open(os.path.join(admin, name), 'w').close()
        run('dpkg', '--root=' + root, '--force-depends', '--force-script-chrootless',
            '--install', deb)
        self.assertIn('ii  zelkor-pack', run('dpkg', '--root=' + root, '-l', 'zelkor-pack'))

        program = os.path.join(root, 'usr', 'bin', 'zelkor-pack')
        self.assertEqual(read(os.path.join(root, 'usr', 'share', 'zelkor', 'Stub.exe')),
                         read(z.PRODUCT_STUB))
        exe = self.build_without_stub(program, 'from-deb')
        self.assertIn('ChecksumVerdict: PASS\n', run(program, 'inspect', exe))
        # The installer starts with the installed i686 stub, but for the PE
        # checksum, which is the installer's own.
        stub = read(z.PRODUCT_STUB)

        def without_checksum(image):
            return image[0x100:0x158] + image[0x15C:len(stub)]
        self.assertEqual(without_checksum(read(exe)), without_checksum(stub))
        self.check_runs(exe)

        page = os.path.join(root, 'usr', 'share', 'man', 'man1', 'zelkor-pack.1.gz')
        self.check_manual_page(page, program)

    def test_cmake_install_under_another_prefix_and_destdir(self):
        destdir = os.path.join(self.folder, 'destdir')
        env = dict(os.environ, DESTDIR=destdir)
        run('cmake', '--install', z.BUILD, '--prefix', '/opt/zelkor', env=env)
        program = os.path.join(destdir, 'opt', 'zelkor', 'bin', 'zelkor-pack')
        self.assertTrue(os.access(program, os.X_OK))
        exe = self.build_without_stub(program, 'from-destdir')
        self.check_runs(exe)
        # Taken away from its stub, it says where it looked.
        os.remove(os.path.join(destdir, 'opt', 'zelkor', 'share', 'zelkor', 'Stub.exe'))
        result = subprocess.run([program, 'build', '--out', exe + '.2', '--add', self.payload,
                                 '--no-run-entry'],
                                capture_output=True, text=True)
        self.assertEqual(result.returncode, 1)
        self.assertIn('no --stub given, and no stub found in ', result.stderr)
        self.assertIn('/opt/zelkor/bin/../share/zelkor/Stub.exe', result.stderr)

    def check_manual_page(self, page, program):
        env = dict(os.environ, MANWIDTH='100', LC_ALL='C.UTF-8')
        rendered = subprocess.run(['man', '-l', page], capture_output=True, text=True, env=env)
        self.assertEqual(rendered.returncode, 0, rendered.stderr)
        text = rendered.stdout
        self.assertRegex(text, r'zelkor-pack\s+-\s+build, inspect and unpack Zelkor installers')
        for section in ('SYNOPSIS', 'DESCRIPTION', 'INFO OPTIONS', 'ORIGINAL OPTIONS', 'FILES'):
            self.assertRegex(text, r'(?m)^%s$' % section)
        # groff finds nothing to warn about.
        with gzip.open(page, 'rt') as f:
            source = f.read()
        checked = subprocess.run(['groff', '-man', '-ww', '-z'], input=source,
                                 capture_output=True, text=True)
        self.assertEqual(checked.stderr, '')
        # Every option --help names is on the page (hyphenation aside).
        flat = re.sub(r'\u2010\s+|-\n\s+', '', text).replace('\u2010', '-')
        for args in ((), ('info',), ('original',)):
            shown = run(program, *args, '--help')
            for option in sorted(set(re.findall(r'(?<![\w-])--[a-z][a-z0-9-]*', shown))):
                self.assertIn(option, flat, '%s of %s --help' % (option, ' '.join(args)))


if __name__ == '__main__':
    z.main()
