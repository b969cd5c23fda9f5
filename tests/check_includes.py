#!/usr/bin/env python3
"""Holds the code to ARCHITECTURE.md: reads its tables and checks every file
of src/ and tools/pack/ against them.

- Folders: a file includes only headers of the folders its row of the
  "May include" table allows (its own folder among them); the builder no
  header whose functions only the stub's Windows layer defines.
- Win32: a Windows header (any <name.h> that is not a C, POSIX or library
  header known to build natively) is included, directly or through our own
  headers, only by `_win` files, by the headers the Win32 table lists, and
  by the builder's platform files; every header listed there still
  includes one.
- Sources: the files the build lists for Windows only (ZELKOR_WIN,
  ZELKOR_PLATFORM_WIN) end in `_win.cpp`, the native platform files in
  `_posix.cpp`, and the logic files in neither.

  check_includes.py [ROOT]     exit 0 when the code keeps the map, else 1
"""
import os
import re
import sys

ROOT = os.path.abspath(sys.argv[1] if len(sys.argv) > 1 else
                       os.path.join(os.path.dirname(__file__), '..'))
PACK = 'tools/pack/'

# Headers that build natively: the C library, POSIX, and the libraries the
# logic and the builder use. Any other <name.h> is taken for a Windows one.
PORTABLE = set('''assert.h ctype.h errno.h fenv.h float.h inttypes.h limits.h locale.h
    math.h setjmp.h signal.h stdarg.h stddef.h stdint.h stdio.h stdlib.h string.h time.h
    wchar.h wctype.h dirent.h fcntl.h iconv.h unistd.h utime.h zlib.h LzmaDec.h LzmaEnc.h'''.split())
PORTABLE_PREFIXES = ('sys/', 'openssl/')

INCLUDE = re.compile(r'^\s*#\s*include\s*([<"])([^>"]+)[>"]', re.M)


def is_windows_header(name):
    if not name.endswith('.h') or name in PORTABLE:
        return False
    return not name.startswith(PORTABLE_PREFIXES)


def is_win_file(path):
    return re.search(r'_win\.(cpp|h)$', path) is not None


def table_after(text, header):
    """The rows of the Markdown table whose header row starts with `header`."""
    lines = text.split('\n')
    for i, line in enumerate(lines):
        if line.replace(' ', '').startswith(header.replace(' ', '')):
            rows = []
            for row in lines[i + 2:]:
                if not row.startswith('|'):
                    break
                rows.append([cell.strip() for cell in row.strip().strip('|').split('|')])
            return rows
    sys.exit('ARCHITECTURE.md has no table headed "%s"' % header)


def backticked(cell):
    return re.findall(r'`([^`]+)`', cell)


def read_map():
    text = open(os.path.join(ROOT, 'ARCHITECTURE.md'), encoding='utf-8').read()
    allowed = {}
    for row in table_after(text, '| Folder | Holds | May include |'):
        folder = backticked(row[0])[0]
        allowed[folder] = set(backticked(row[2]))
    win32 = set()
    for row in table_after(text, '| Header | Wraps |'):
        win32.update(backticked(row[0]))
    platform = set()
    for row in table_after(text, '| Builder file | Chooses between |'):
        platform.update(PACK + name for name in backticked(row[0]))
    return allowed, win32, platform


def sources():
    """Every .h and .cpp of src/ and tools/pack/, as paths from the root."""
    found = []
    for top in ('src', 'tools/pack'):
        for folder, _, names in os.walk(os.path.join(ROOT, top)):
            for name in names:
                if name.endswith(('.h', '.cpp')):
                    found.append(os.path.relpath(os.path.join(folder, name), ROOT))
    return sorted(found)


def includes(path):
    text = open(os.path.join(ROOT, path), encoding='utf-8', errors='replace').read()
    return INCLUDE.findall(text)


def windows_layer_only(header):
    """A header of src/ whose functions only a _win file defines."""
    base = os.path.join(ROOT, header[:-len('.h')])
    if header.endswith('_win.h'):
        return True
    return os.path.isfile(base + '_win.cpp') and not any(
        os.path.isfile(base + suffix) for suffix in ('.cpp', '_posix.cpp'))


def folder_of(path):
    """`util/` for src/util/x.h, `tools/pack/` for the builder."""
    if path.startswith(PACK):
        return PACK
    return path.split('/')[1] + '/'


def resolve(path, name):
    """The file a quoted include names: src/ first, then beside the file."""
    for candidate in ('src/' + name, os.path.join(os.path.dirname(path), name)):
        if os.path.isfile(os.path.join(ROOT, candidate)):
            return os.path.normpath(candidate)
    return None


def check():
    allowed, win32_headers, pack_platform = read_map()
    files = sources()
    graph = {path: includes(path) for path in files}
    problems = []

    # Through which include a file brings a Windows header in, if it does.
    reach = {}

    def windows_reach(path):
        if path in reach:
            return reach[path]
        reach[path] = None  # until found: an include cycle adds nothing
        for kind, name in graph.get(path, ()):
            if kind == '<' and is_windows_header(name):
                reach[path] = '<%s>' % name
                break
            target = resolve(path, name) if kind == '"' else None
            if target and target.endswith('.h') and windows_reach(target):
                reach[path] = '"%s"' % name
                break
        return reach[path]

    for path in files:
        folder = folder_of(path)
        rules = allowed.get(folder)
        if rules is None:
            problems.append('%s: its folder %s has no row in the "May include" table'
                            % (path, folder))
            continue
        for kind, name in graph[path]:
            if kind != '"':
                continue
            target = resolve(path, name)
            if target is None:
                problems.append('%s: includes "%s", which is no file of ours' % (path, name))
                continue
            target_folder = folder_of(target) if target.startswith(('src/', PACK)) else None
            if target_folder and target_folder not in rules:
                problems.append('%s: includes "%s" of %s; %s may include only %s'
                                % (path, name, target_folder, folder,
                                   ', '.join(sorted(rules))))
            if folder == PACK and target.startswith('src/') and windows_layer_only(target):
                problems.append('%s: includes "%s", whose functions the stub\'s Windows '
                                'layer alone defines' % (path, name))

        via = windows_reach(path)
        if not via:
            continue
        short = path[len('src/'):] if path.startswith('src/') else path
        if folder == PACK:
            if path not in pack_platform:
                problems.append('%s: reaches a Windows header through %s; only the builder\'s '
                                'platform files may' % (path, via))
        elif path.endswith('.cpp') and not is_win_file(path):
            problems.append('%s: reaches a Windows header through %s; only _win files may'
                            % (path, via))
        elif path.endswith('.h') and not is_win_file(path) and short not in win32_headers:
            problems.append('%s: reaches a Windows header through %s; only _win.h headers and '
                            'those of the Win32 table may' % (path, via))

    for header in sorted(win32_headers):
        path = 'src/' + header
        if path not in graph:
            problems.append('ARCHITECTURE.md lists %s, which does not exist' % header)
        elif not windows_reach(path):
            problems.append('ARCHITECTURE.md lists %s, which includes no Windows header'
                            % header)
    for path in sorted(pack_platform):
        if path not in graph:
            problems.append('ARCHITECTURE.md lists the builder file %s, which does not exist'
                            % path)

    problems += check_source_lists()
    return problems


def check_source_lists():
    """The build's lists against the file names: _win for Windows only."""
    problems = []
    suffix = {'ZELKOR_WIN': '_win.cpp', 'ZELKOR_PLATFORM_WIN': '_win.cpp',
              'ZELKOR_PLATFORM_NATIVE': '_posix.cpp', 'ZELKOR_LOGIC': None}
    for folder in sorted(os.listdir(os.path.join(ROOT, 'src'))):
        listing = os.path.join(ROOT, 'src', folder, 'sources.cmake')
        if not os.path.isfile(listing):
            continue
        text = re.sub(r'#.*', '', open(listing, encoding='utf-8').read())
        for variable, body in re.findall(r'list\(APPEND (\w+)([^)]*)\)', text):
            if variable not in suffix:
                continue
            for name in body.split():
                wanted = suffix[variable]
                if wanted and not name.endswith(wanted):
                    problems.append('src/%s/sources.cmake: %s lists %s, which does not end in %s'
                                    % (folder, variable, name, wanted))
                if not wanted and re.search(r'_(win|posix)\.cpp$', name):
                    problems.append('src/%s/sources.cmake: %s lists the platform file %s'
                                    % (folder, variable, name))
    return problems


def main():
    problems = check()
    for problem in problems:
        print(problem)
    if problems:
        print('%d break(s) of the include rules of ARCHITECTURE.md' % len(problems))
        return 1
    print('Every file of src/ and tools/pack/ keeps the include rules of ARCHITECTURE.md')
    return 0


if __name__ == '__main__':
    sys.exit(main())
