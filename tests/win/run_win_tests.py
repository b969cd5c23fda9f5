#!/usr/bin/env python3
"""Runs the Windows-side unit tests under the shared Wine session, in the
build of the tier the session chose.

A test that cannot run here skips; the run then ends with CTest's skip code
instead of passing, so that CTest says so."""
import os
import re
import subprocess
import sys

sys.path.insert(0, os.path.join(os.path.dirname(__file__), '..', 'e2e'))
import wine_tier  # noqa: E402
import zelkor_e2e as z  # noqa: E402


def plant_linked_tree(work):
    """tree\\link is a Unix symbolic link to a folder beside the tree: Wine
    shows it as a link, and Windows programs under Wine cannot make one."""
    root = os.path.join(work, 'linked')
    os.makedirs(os.path.join(root, 'tree'))
    os.makedirs(os.path.join(root, 'outside'))
    with open(os.path.join(root, 'outside', 'precious.txt'), 'w') as f:
        f.write('p')
    os.symlink(os.path.join('..', 'outside'), os.path.join(root, 'tree', 'link'))
    return z.win_path(root)


exe = os.path.join(z.WIN_BUILD, 'win_tests.exe')
print('win_tests: %s, PE machine %s, under %s' % (exe, wine_tier.pe_machine(exe), z.WINE),
      flush=True)
arguments = sys.argv[1:]
if not any(a.startswith('--gtest_filter') for a in arguments):
    # These need a server of ours: the download scenario runs them beside one.
    arguments.append('--gtest_filter=-HttpDownloadWinTest.*')
work = z.work_dir('win_tests')
env = z.wine_env()
env['ZELKOR_TEST_LINKED_TREE'] = plant_linked_tree(work)
result = subprocess.run([z.WINE, exe, *arguments], env=env, cwd=work, stdin=subprocess.DEVNULL,
                        stdout=subprocess.PIPE, text=True, errors='replace')
sys.stdout.write(result.stdout)
if result.returncode != 0:
    sys.exit(1)
if not re.search(r'^\[  PASSED  \] [1-9]\d* tests?\.', result.stdout, re.M):
    print('no Windows-side test ran')
    sys.exit(1)
sys.exit(z.SKIPPED if re.search(r'^\[  SKIPPED \]', result.stdout, re.M) else 0)
