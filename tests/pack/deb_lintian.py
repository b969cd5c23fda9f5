#!/usr/bin/env python3
"""The Debian package of zelkor-pack as `make deb` makes it, checked by
lintian: no error. Packs the build tree's installed files into a folder of
its own; exits 77 (a skip) where lintian or the Windows stubs are missing."""
import os
import shutil
import subprocess
import sys
import tempfile

build = os.environ['ZELKOR_BUILD']
if not shutil.which('lintian'):
    print('lintian is not installed (apt-get install lintian)')
    sys.exit(77)
if not os.path.exists(os.path.join(build, 'win', 'Stub.exe')):
    print('no Windows build to package')
    sys.exit(77)
with tempfile.TemporaryDirectory(prefix='zelkor-deb-') as folder:
    made = subprocess.run(['cpack', '-G', 'DEB', '--config',
                           os.path.join(build, 'CPackConfig.cmake'), '-B', folder],
                          cwd=build, capture_output=True, text=True)
    if made.returncode != 0:
        sys.exit('cpack failed:\n' + made.stdout + made.stderr)
    debs = [n for n in os.listdir(folder) if n.endswith('.deb')]
    if len(debs) != 1:
        sys.exit('cpack made %s' % debs)
    deb = os.path.join(folder, debs[0])
    contents = subprocess.run(['dpkg-deb', '-c', deb], capture_output=True, text=True,
                              check=True).stdout
    for path in ('./usr/share/doc/zelkor-pack/copyright', './usr/share/doc/zelkor-pack/changelog.gz',
                 './usr/share/doc/zelkor-pack/README.md',
                 './usr/share/doc/zelkor-pack/examples/setup_engine.c',
                 './usr/share/doc/zelkor-pack/examples/setup_engine.exe',
                 './usr/share/man/man1/zelkor-pack.1.gz', './usr/share/zelkor/Stub.exe'):
        if path not in contents:
            sys.exit('%s is not in the package:\n%s' % (path, contents))
    # lintian refuses to run as root without --allow-root.
    checked = subprocess.run(['lintian', '--allow-root', '--tag-display-limit', '0', deb],
                             capture_output=True, text=True)
    print(checked.stdout + checked.stderr)
    errors = [line for line in checked.stdout.splitlines() if line.startswith('E:')]
    if errors:
        sys.exit('lintian reports errors:\n' + '\n'.join(errors))
