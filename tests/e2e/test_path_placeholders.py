#!/usr/bin/env python3
"""Shell folders and path placeholders under Wine, through the test kit's
agent probe (the stub's Win32 layer): placeholders expand to Wine's real
shell folders, which exist in the prefix, with the suffix and dot-segment
rules."""
import datetime
import json
import os
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402

PROBE = z.testkit('agent_probe')


fields = kit.record_fields


def unix_path(windows_path):
    """Where a C: path of the prefix lies, matching names without case."""
    with open(z.SESSION_FILE) as f:
        path = os.path.join(json.load(f)['prefix'], 'drive_c')
    for part in windows_path[3:].split('\\'):
        if not part:
            continue
        names = {n.lower(): n for n in os.listdir(path)} if os.path.isdir(path) else {}
        path = os.path.join(path, names.get(part.lower(), part))
    return path


class PathPlaceholders(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('placeholders')
        cls.folders = cls.probe('folders')

    @classmethod
    def probe(cls, *args):
        result = os.path.join(cls.folder, 'probe.txt')
        if os.path.exists(result):
            os.remove(result)
        assert z.run(PROBE, z.win_path(result), *args) == 0
        return fields(result)

    def expand(self, text, install='C:\\Prog'):
        return self.probe('expand', text, install, 'C:\\Shared', 'C:\\Aux')['expanded']

    def test_shell_folders_are_wines_and_exist(self):
        user = self.folders['User']
        self.assertRegex(user, r'^C:\\users\\[^\\]+$')
        self.assertEqual(self.folders['DocumentsAndSettings'].lower(), 'c:\\users')
        for name in ('User', 'UserAppData', 'UserLocalAppData', 'MyDocuments', 'UserDesktop',
                     'UserStartMenu', 'AllUsersAppData', 'AllUsersDocuments', 'AllUsersDesktop',
                     'AllUsersStartMenu'):
            with self.subTest(folder=name):
                value = self.folders[name]
                self.assertTrue(value.lower().startswith('c:\\'), value)
                self.assertFalse(value.endswith('\\'))
                self.assertEqual(self.folders[name + 'Trailing'], value + '\\')
                self.assertTrue(os.path.isdir(unix_path(value)), value)
        self.assertTrue(self.folders['UserAppData'].lower().startswith(user.lower() + '\\'))
        self.assertEqual(self.folders['UserAppData'], self.folders['ShFolderAppData'])
        self.assertEqual(self.folders['UserDesktop'], self.folders['SpecialDesktop'])

    def test_placeholders_expand_to_the_real_folders(self):
        f = self.folders
        cases = [
            ('<UserAppDataDir>Editor\\editor.ini', f['UserAppData'] + '\\Editor\\editor.ini'),
            ('<userappdatadir>\\Editor', f['UserAppData'] + '\\Editor'),
            ('<MyDocumentsDir>', f['MyDocuments']),
            ('<UserDesktopDir> x', f['UserDesktop'] + ' x'),
            ('|<UserStartMenuDir>|<AllUsersDir>|', '|%s|%s|' % (f['UserStartMenu'],
                                                               f['AllUsers'])),
            ('<DocumentsAndSettingsDir>a', f['DocumentsAndSettings'] + '\\a'),
            ('<WinDir>notepad.exe', 'C:\\windows\\notepad.exe'),
            ('<WinDrive>x', 'C:\\x'),
            ('<FontDir>a.ttf', f['Fonts'].rstrip('\\') + '\\a.ttf'),
            ('<InstallDir>App.exe', 'C:\\Prog\\App.exe'),
            ('<InstallDir>..\\App.exe', 'C:\\App.exe'),
            ('<AbsoluteDir>D:\\Tools\\t.exe', 'D:\\Tools\\t.exe'),
            ('<Date=6>', datetime.date.today().strftime('%Y-%m-%d')),
        ]
        for text, expanded in cases:
            with self.subTest(text=text):
                self.assertEqual(self.expand(text).lower(), expanded.lower())
        self.assertTrue(os.path.isdir(unix_path(self.expand('<ProgramFilesDir>'))))
        self.assertTrue(os.path.isdir(unix_path(self.expand('<WinSysDir>'))))


if __name__ == '__main__':
    z.main()
