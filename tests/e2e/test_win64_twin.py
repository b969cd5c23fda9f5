#!/usr/bin/env python3
"""The x86_64 twin of the stub in a prefix that also holds 32-bit Wine's
DLLs, whichever tier the other scenarios run: a manifest that names the
wrong architecture makes it fail to load the Common Controls there (status
c000007b) before its first line."""
import json
import os
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402


def twin_testkit(name):
    return os.path.join(z.WIN64_BUILD, 'tools', 'testkit', name + '.exe')


class Win64Twin(unittest.TestCase):
    def test_an_installer_on_the_x86_64_stub_runs_its_engine_with_the_window_shown(self):
        with open(z.SESSION_FILE) as f:
            prefix = json.load(f)['prefix']
        print('prefix with 32-bit Common Controls: %s' % os.path.exists(
            os.path.join(prefix, 'drive_c', 'windows', 'syswow64', 'comctl32.dll')))
        folder = z.work_dir('win64_twin')
        payload = os.path.join(folder, 'payload')
        files = kit.make_payload(payload)
        exe = os.path.join(folder, 'setup.exe')
        installed = os.path.join(folder, 'installed')
        z.pack('build', '--stub', z.WIN64_STUB, '--out', exe, '--add', payload, '--add',
               twin_testkit('sample_engine') + '=setup.exe', '--show-activity-bar', '--run',
               'setup.exe /InstallTo="%s"' % z.win_path(installed))
        record = os.path.join(folder, 'engine.rec')
        env = z.wine_env()
        env.update(kit.engine_env(record, exit_code=7))
        status = subprocess.run([z.WINE64, exe], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=120).returncode
        self.assertEqual(status, 7, 'the engine ran and its exit code came back')
        self.assertIn('/InstallTo=', kit.record_value(record, 'commandline') or '')
        for name, data in files.items():
            with open(os.path.join(installed, *name.split('\\')), 'rb') as f:
                self.assertEqual(f.read(), data, name)


if __name__ == '__main__':
    z.main()
