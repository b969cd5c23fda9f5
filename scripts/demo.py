#!/usr/bin/env python3
"""make demo: packs the sample application with the sample setup engine as
run entry, installs it under Wine and prints what happened."""
import argparse
import os
import re
import shlex
import shutil
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))


def relative(part):
    """A command-line word with the paths below the source tree made short."""
    return part.replace(ROOT + os.sep, '')


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--build', default='build')
    build = os.path.abspath(os.path.join(ROOT, parser.parse_args().build))
    os.environ.update(ZELKOR_BUILD=build, ZELKOR_PRODUCT_BUILD=os.path.join(build, 'win'),
                      ZELKOR_WIN64_BUILD=os.path.join(build, 'win64'),
                      ZELKOR_PACK=os.path.join(build, 'zelkor-pack'),
                      # A Wine session of its own, apart from the tests'.
                      ZELKOR_WINE_SESSION=os.path.join(build, 'demo-wine-session.json'),
                      ZELKOR_WINE_PREFIX=os.path.join(build, 'demo-wineprefix'))
    sys.path.insert(0, os.path.join(ROOT, 'tests', 'e2e'))
    import wine_session
    import wine_tier
    import zelkor_e2e as z

    # Wine first: it decides which build (stub and sample engine) runs.
    print('== Starting Wine (a private prefix in %s)' %
          os.path.relpath(os.environ['ZELKOR_WINE_PREFIX'], ROOT))
    tier = wine_session.start()
    try:
        return install(build, tier, z, wine_tier)
    finally:
        wine_session.stop(quiet=True)


BLOCK = re.compile(r'^Block\d+: offset=\d+ (zlib|stored) length=(-?\d+) name="(.*)" '
                   r'stamp=\d+ time=(\S+) data=(\d+)$')


def unquote(text):
    r"""A name as inspect quotes it: \\ and \xHH escapes."""
    return re.sub(r'\\(\\|x([0-9A-F]{2}))',
                  lambda m: '\\' if m.group(1) == '\\' else chr(int(m.group(2), 16)), text)


def show_package(z, setup, stub):
    """The installer's parts as a person reads them: one line per file."""
    report = z.pack('inspect', '--blocks', setup)
    value = dict(line.split(': ', 1) for line in report.splitlines() if ': ' in line)
    print('   %s bytes: the stub (%s bytes) and the package; checksum %s' % (
        '{:,}'.format(os.path.getsize(setup)), '{:,}'.format(os.path.getsize(stub)),
        value.get('ChecksumVerdict')))
    rows = []
    for line in report.splitlines():
        match = BLOCK.match(line)
        if match:
            kind, length, name, time, size = match.groups()
            name, _, tail = unquote(name).partition('*')
            stored = 'zlib, %s bytes' % '{:,}'.format(int(length)) if kind == 'zlib' else 'as is'
            rows.append((name, '{:,}'.format(int(size)), stored, time.replace('T', ' '),
                         tail.strip()))
    width = max(len(r[0]) for r in rows)
    print('   %-*s  %11s  %-20s  %s' % (width, 'file', 'bytes', 'stored', 'time'))
    for name, size, stored, time, tail in rows:
        print('   %-*s  %11s  %-20s  %s' % (width, name, size, stored, time))
        if tail:
            print('   %-*s  (run entry, started with: %s)' % (width, '', tail))


def install(build, tier, z, wine_tier):
    import installer_kit as kit

    demo = os.path.join(build, 'demo')
    shutil.rmtree(demo, ignore_errors=True)
    os.makedirs(demo)
    setup = os.path.join(demo, 'ZelkorDemoSetup.exe')
    install_to = r'C:\Program Files\Zelkor Demo'
    languages = os.path.join(ROOT, 'demo', 'languages.txt')
    options = ['--languages', languages] if os.path.exists(languages) else []

    print('\n== Packing demo/app with the sample setup engine as run entry')
    command = [z.PACK, 'build', '--stub', tier.stub, '--out', setup,
               '--add', os.path.join(ROOT, 'demo', 'app'), '--add', kit.ENGINE + '=setup.exe',
               '--run', 'setup.exe /InstallTo="%s"' % install_to, '--show-activity-bar',
               *options]
    print('$ ' + ' '.join(shlex.quote(relative(part)) for part in command))
    print(relative(z.pack(*command[1:]).rstrip()))
    show_package(z, setup, tier.stub)

    record = os.path.join(demo, 'engine.rec')
    fallback = ('; the fallback, 32-bit Wine does not run here: ' + tier.fallback_reason
                if tier.fallback_reason else '')
    print('\n== Running the installer (%s stub, %s, PE machine %s, under %s%s)' % (
        tier.name, os.path.relpath(tier.stub, ROOT), wine_tier.pe_machine(tier.stub),
        tier.wine, fallback))
    with z.TraceViewer(demo) as viewer:
        status = kit.run_raw('"%s"' % z.win_path(setup), kit.engine_env(record, 0))
    print('-- trace of the stub:')
    for line in viewer.lines():
        if line:
            print('   ' + line)
    print('-- the engine was started with:')
    print('   ' + (kit.record_value(record, 'commandline') or '(the engine did not run)'))
    print('-- the completion atom: %s' % (
        'deleted by the engine, so the run completed' if kit.record_value(record, 'atom') ==
        'deleted' else 'left by the engine, so the run did not complete'))
    print('-- files the engine installed:')
    installed = kit.unix_path(install_to)
    for folder, _, files in sorted(os.walk(installed)):
        for name in sorted(files):
            path = os.path.join(folder, name)
            print('   %s\\%s (%d bytes)' % (
                install_to, os.path.relpath(path, installed).replace('/', '\\'),
                os.path.getsize(path)))
    print('-- installer exit status: %d' % status)
    print('\nThe stubs: %s (i686, the one shipped) %s bytes; %s (x86_64 twin) %s bytes' % (
        os.path.relpath(z.PRODUCT_STUB, ROOT), '{:,}'.format(os.path.getsize(z.PRODUCT_STUB)),
        os.path.relpath(z.WIN64_STUB, ROOT), '{:,}'.format(os.path.getsize(z.WIN64_STUB))))
    return 0 if status == 0 else 1


if __name__ == '__main__':
    sys.exit(main())
