#!/usr/bin/env python3
"""Paths in any script under 32-bit Wine: an installer in a Cyrillic or CJK
folder, with a Cyrillic temporary folder, or spanned from a Cyrillic medium,
installs on a Western system (code page 1252); a Western-accented folder
does on a Cyrillic one (1251). The sample engine reads only ANSI texts: every
path it is handed (its own, its folder, /OriginExe=) has a form in the
system's code page, the short one where the long has none. A stored path
beyond MAX_PATH is extracted whole."""
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402

WESTERN = {'LANG': 'C.UTF-8', 'LC_ALL': 'C.UTF-8'}
CYRILLIC = {'LANG': 'ru_RU.UTF-8', 'LC_ALL': 'ru_RU.UTF-8'}
desktop = None


def setUpModule():
    global desktop
    desktop = gui.Desktop('zk-paths')


def read_engine_record(path, code_page):
    """The engine's lines as a dict: "_w" keys in UTF-8, the others (what
    an ANSI program reads) in the system's code page."""
    if not os.path.exists(path):
        return {}
    fields = {}
    with open(path, 'rb') as f:
        for line in f.read().split(b'\r\n'):
            key, sep, value = line.partition(b'=')
            if sep:
                key = key.decode('ascii')
                fields.setdefault(key, []).append(
                    value.decode('utf-8' if key.endswith('_w') else code_page))
    return {k: v[0] if len(v) == 1 else v for k, v in fields.items()}


def has_locale(name):
    return any(line.strip().lower().replace('-', '') == name.lower().replace('-', '')
               for line in os.popen('locale -a'))


class ScriptPaths(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('script_paths')
        cls.payload = os.path.join(cls.folder, 'payload')
        os.makedirs(cls.payload)
        cls.files = {'readme.txt': b'read me\r\n', 'data.bin': bytes(range(256)) * 40}
        for name, data in cls.files.items():
            with open(os.path.join(cls.payload, name), 'wb') as f:
                f.write(data)

    def install(self, name, medium, locale, code_page, temp=None, options=(), env=None):
        """Builds an installer in `medium` (parts below the case's folder),
        runs it unattended; returns (exit code, engine record, installed
        folder)."""
        work = os.path.join(self.folder, name)
        exe = os.path.join(work, *medium, desktop.installer)
        os.makedirs(os.path.dirname(exe))
        installed = os.path.join(work, 'installed')
        out = kit.build_installer(exe, self.payload, *options,
                                  tail='/InstallTo="%s"' % z.win_path(installed))
        self.volumes = [line[len('wrote '):].rsplit(' (', 1)[0] for line in out.splitlines()
                        if line.startswith('wrote ')]
        for path in self.volumes:
            os.utime(path, (desktop.stamp, desktop.stamp))
        record = os.path.join(work, 'engine.rec')
        environment = dict(locale, **kit.engine_env(record), **(env or {}))
        if temp is not None:
            temp = os.path.join(work, *temp)
            os.makedirs(temp)
            temp = z.win_path(temp)
        with desktop.lock():
            process = z.start(exe, '/quiet', env=environment, temp=temp, desktop=desktop.name)
            try:
                code = process.wait(timeout=2 * z.FIRST_WINDOW_S)
            finally:
                process.kill()
        return code, read_engine_record(record, code_page), installed

    def check_installed(self, code, record, installed, code_page):
        self.assertEqual(code, 0, record)
        self.assertEqual(record.get('atom'), 'deleted', record)
        # What the ANSI engine was handed names real files, with no "?"
        # where a character had no form. (Its own module name is not
        # checked: Wine gives a program its long path even when it was
        # started by the short one, which Windows keeps.)
        for key in ('commandline', 'folder'):
            self.assertNotIn('?', record[key], key)
            self.assertEqual(record[key], record[key + '_w'])
        self.assertEqual(record.get('origin_found'), '1', record['commandline'])
        self.assertEqual(sorted(os.listdir(installed)), sorted(self.files))
        for name, data in self.files.items():
            with open(os.path.join(installed, name), 'rb') as f:
                self.assertEqual(f.read(), data, name)

    def test_installer_and_temp_in_any_script(self):
        cases = [
            # name, system, installer's folder, temporary folder
            ('cyrillic', WESTERN, 'cp1252', ('Дмитрий', 'Загрузки'), None),
            ('cjk', WESTERN, 'cp1252', ('用户', '下载'), None),
            ('cyrillic-temp', WESTERN, 'cp1252', ('downloads',), ('Дмитрий', 'Temp')),
            ('accented-on-1251', CYRILLIC, 'cp1251', ('Jürgen', 'Été'), None),
            ('accented-temp-on-1251', CYRILLIC, 'cp1251', ('downloads',), ('Jürgen', 'Été')),
            # Expressible in the code page: handed on as it stands.
            ('cyrillic-on-1251', CYRILLIC, 'cp1251', ('Дмитрий',), ('Дмитрий', 'Temp')),
        ]
        for name, locale, code_page, medium, temp in cases:
            if locale is CYRILLIC and not has_locale('ru_RU.UTF-8'):
                continue
            with self.subTest(name):
                code, record, installed = self.install(name, medium, locale, code_page, temp)
                self.check_installed(code, record, installed, code_page)
                if name == 'cyrillic-on-1251':
                    self.assertIn('Дмитрий', record['module'])
                    self.assertIn('\\Дмитрий\\%s' % desktop.installer, record['commandline'])

    def test_spanned_media_from_a_cyrillic_folder(self):
        # The copy runs from the temporary folder, in the same script, and
        # removes itself through a batch that the command processor reads.
        disk = 2 * os.path.getsize(z.STUB) + 8000
        for name, locale, code_page, medium, temp in (
                ('span-cyrillic', WESTERN, 'cp1252', ('Носитель',), ('Временная',)),
                ('span-accented-on-1251', CYRILLIC, 'cp1251', ('Jürgen', 'Été'), ('Été',))):
            if locale is CYRILLIC and not has_locale('ru_RU.UTF-8'):
                continue
            with self.subTest(name):
                code, record, installed = self.install(
                    name, medium, locale, code_page, temp=temp,
                    options=('--disk-size', str(disk)))
                self.assertGreater(len(self.volumes), 2)
                self.check_installed(code, record, installed, code_page)
                temp_folder = os.path.join(self.folder, name, *temp)
                self.assertTrue(z.wait_until(lambda: not os.listdir(temp_folder), 30),
                                os.listdir(temp_folder))

    def test_a_path_beyond_max_path_is_extracted_whole(self):
        # Setup folder, then 6 folders of 45 characters and the file: over
        # 300 characters in all, each name within what file systems take.
        deep = '\\'.join(['d%02d' % i + 'x' * 42 for i in range(6)]) + '\\deep.txt'
        data = b'deep inside\r\n'
        source = os.path.join(self.folder, 'deep.txt')
        with open(source, 'wb') as f:
            f.write(data)
        code, record, _ = self.install(
            'long', ('downloads',), WESTERN, 'cp1252', temp=('tmp',),
            options=('--add', source + '=' + deep), env={'ZELKOR_ENGINE_LIST': '1'})
        self.assertEqual(code, 0)
        files = record.get('file', [])
        self.assertIn('%s:%d' % (deep, len(data)), files)
        self.assertGreater(len(record['module_w']) - len('setup.exe') + len(deep), 300)


if __name__ == '__main__':
    z.main()
