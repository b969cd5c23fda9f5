#!/usr/bin/env python3
"""Code that somebody else left where a run looks is never run by it, under
Wine: libraries beside the installer (with Wine told to prefer such files
to its own), programs on the way to a path with blanks, a PING.BAT in the
temporary folder, a setup.exe held open in the setup folder, and a timer
message posted to the installer's window while it runs."""
import glob
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
from http_server import TestServer  # noqa: E402

ENGINE_EXIT = 7
TOKEN = 'planted-publisher'
# Wine takes a library from beside the program before its own one only when
# told to; Windows does so for every library that is not a known one.
NATIVE_FIRST = 'mscoree,mshtml=;riched20,riched32,wininet=n,b'


def planted_program():
    return z.testkit('planted')


def planted_library():
    return os.path.join(os.path.dirname(planted_program()), 'planted.dll')


class Planted:
    """Copies of the test kit's planted program or library, recording into
    one file whether any of them ran."""

    def __init__(self, folder):
        self.record = os.path.join(folder, 'planted.rec')
        if os.path.exists(self.record):
            os.remove(self.record)
        self.env = {'ZELKOR_PLANTED_RECORD': z.win_path(self.record)}

    @staticmethod
    def put(source, path):
        os.makedirs(os.path.dirname(path), exist_ok=True)
        shutil.copyfile(source, path)
        return path

    def program(self, path):
        return self.put(planted_program(), path)

    def library(self, path):
        return self.put(planted_library(), path)

    def lines(self, kind):
        """The paths recorded as "kind=path" ("loaded", "started", "held")."""
        return [v for k, v in kit.read_record(self.record) if k == kind]

    def hold(self, path):
        """Holds `path` open in another process, so that it cannot be
        removed; returns a function that lets it go."""
        stop = self.record + '.stop'
        if os.path.exists(stop):
            os.remove(stop)
        holder = z.start(planted_program(), 'hold', z.win_path(path), z.win_path(stop),
                         env=self.env)
        if not z.wait_until(lambda: z.win_path(path) in self.lines('held'), z.FIRST_WINDOW_S):
            holder.kill()
            raise AssertionError('%s could not be held open' % path)

        def release():
            open(stop, 'w').close()
            holder.wait(timeout=z.FIRST_WINDOW_S)
        return release


class PlantedLibraries(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('planted_libraries')
        cls.desktop = gui.Desktop('zk-planted')

    def plant_beside(self, folder):
        planted = Planted(folder)
        # RichEdit 2.0 on the NT family, 1.0 on the 95 family.
        for name in ('RICHED20.DLL', 'RICHED32.DLL', 'WinINet.dll'):
            planted.library(os.path.join(folder, name))
        # The proof that Wine takes them from there when asked by name.
        probe = planted.program(os.path.join(folder, 'probe.exe'))
        for name in ('RICHED20.DLL', 'RICHED32.DLL', 'WinINet.dll'):
            self.assertEqual(
                z.run(probe, 'load', name, env=dict(planted.env, WINEDLLOVERRIDES=NATIVE_FIRST)), 0)
        self.assertEqual(len(planted.lines('loaded')), 3, planted.lines('loaded'))
        os.remove(probe)
        os.remove(planted.record)
        return planted

    def run_installer(self, exe, planted, answer=None):
        """(exit status, engine record); fails at once when a planted library
        was loaded (the run may then wait for an answer that never comes)."""
        record = os.path.join(os.path.dirname(exe), 'engine.rec')
        run = gui.Installer(self.desktop, exe, record, engine_exit=ENGINE_EXIT)
        run.env.update(planted.env, WINEDLLOVERRIDES=NATIVE_FIRST)
        with run:
            if answer:
                answer(run.wait_for_box())
            z.wait_until(lambda: run.process.poll() is not None or planted.lines('loaded'), 120)
            self.assertEqual(planted.lines('loaded'), [])
            status = run.wait()
        return status, run.engine_lines()

    def test_a_rich_edit_library_beside_the_installer_is_not_loaded(self):
        folder = os.path.join(self.folder, 'richedit')
        os.makedirs(folder)
        exe = os.path.join(folder, self.desktop.installer)
        payload = os.path.join(folder, 'payload')
        kit.make_payload(payload)
        kit.build_installer(exe, payload, '--ask-before-extract')
        planted = self.plant_beside(folder)

        shown = {}

        def agree(texts):
            shown.update(texts)
            self.assertTrue(self.desktop.press(gui.BOX, 'Yes'))
        status, engine = self.run_installer(exe, planted, agree)
        # The question is rich text: RichEdit was loaded, from the system
        # folder.
        self.assertIn('Continue with Setup?', shown['text'] or '')
        self.assertEqual(status, ENGINE_EXIT)
        self.assertTrue(engine)

    def test_a_wininet_library_beside_the_web_installer_is_not_loaded(self):
        folder = os.path.join(self.folder, 'wininet')
        os.makedirs(folder)
        full_name = 'planted-full.exe'
        served, full = kit.served_full_installer(folder, full_name, TOKEN)
        server = TestServer(served, folder)
        try:
            exe = os.path.join(folder, self.desktop.installer)
            z.pack('build', '--stub', z.STUB, '--out', exe, '--web-installer', '--unsigned',
                   '--web-base-url', server.url().rstrip('/'), '--web-setup-name', full_name,
                   '--web-setup-size', str(os.path.getsize(full)), '--web-token-text', TOKEN)
            planted = self.plant_beside(folder)
            status, engine = self.run_installer(exe, planted)
            # Downloaded through the system's WinINet.
            self.assertTrue(server.requests('/' + full_name))
        finally:
            server.stop()
        self.assertEqual(status, ENGINE_EXIT)
        self.assertTrue(engine)


class PlantedPrograms(unittest.TestCase):
    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('planted_programs')
        cls.payload = os.path.join(cls.folder, 'payload')
        kit.make_payload(cls.payload)

    def installer(self, name):
        exe = os.path.join(self.folder, name, 'setup.exe')
        os.makedirs(os.path.dirname(exe))
        kit.build_installer(exe, self.payload)
        stamp = kit.stamp_for('planted-' + name)
        os.utime(exe, (stamp, stamp))
        return exe

    def test_no_my_exe_for_an_engine_under_a_temp_folder_with_a_blank(self):
        exe = self.installer('engine-blank')
        parent = os.path.join(self.folder, 'engine-blank', 'temps')
        temp = os.path.join(parent, 'my temp')
        os.makedirs(temp)
        planted = Planted(os.path.dirname(exe))
        planted.program(os.path.join(parent, 'my.exe'))
        record = os.path.join(os.path.dirname(exe), 'engine.rec')
        env = dict(kit.engine_env(record, ENGINE_EXIT), **planted.env)
        status = kit.run_raw('"%s"' % z.win_path(exe), env, temp=z.win_path(temp))
        self.assertEqual(planted.lines('started'), [])
        self.assertEqual(status, ENGINE_EXIT)
        module = kit.record_value(record, 'module')
        self.assertTrue(module.startswith(z.win_path(temp) + '\\SETUP_'), module)

    def test_no_my_exe_for_an_agent_in_a_folder_with_a_blank(self):
        apps = os.path.join(self.folder, 'agent-blank')
        agent_name = 'plantedagent.exe'
        agent = os.path.join(apps, 'My Apps', agent_name)
        os.makedirs(os.path.dirname(agent))
        z.pack('build', '--stub', z.STUB, '--out', agent, '--auto-update-prog', '--unsigned',
               '--agent-name', agent_name)
        planted = Planted(apps)
        planted.program(os.path.join(apps, 'My.exe'))
        copy = os.path.join(os.path.dirname(agent), 'X_' + agent_name)
        try:
            self.assertEqual(z.run(agent, env=planted.env), 0)
            window = z.wait_until(
                lambda: planted.lines('started') or
                z.wait_for_window('.AutoUpdate.X_plantedagent', timeout=2), z.FIRST_WINDOW_S, 0)
            self.assertEqual(planted.lines('started'), [])
            # The copy runs: its window is up.
            self.assertTrue(window)
        finally:
            # A stop posted before the copy has made its window is lost.
            for _ in range(10):
                if not os.path.exists(copy):
                    break
                z.run(agent, '/STOP=0')
                z.wait_until(lambda: not os.path.exists(copy), 5)
        self.assertEqual(planted.lines('started'), [])

    def test_a_ping_bat_in_the_temporary_folder_does_not_run(self):
        folder = os.path.join(self.folder, 'ping')
        temp = os.path.join(folder, 'temp')
        copy_folder = os.path.join(folder, 'copy')
        os.makedirs(temp)
        os.makedirs(copy_folder)
        marker = os.path.join(folder, 'ping-bat.ran')
        with open(os.path.join(temp, 'PING.BAT'), 'w') as f:
            f.write('@ECHO ran>> "%s"\r\n' % z.win_path(marker))
        exe = os.path.join(copy_folder, 'setup.exe')
        z.pack('build', '--stub', z.STUB, '--out', exe, '--no-run-entry')
        planted = Planted(folder)
        # Held open, the copy cannot be deleted: the batch waits between its
        # tries until it gives up, and removes itself.
        release = planted.hold(exe)
        try:
            self.assertEqual(kit.run_raw('"%s" /SpanCdLvl=2' % z.win_path(exe), temp=z.win_path(temp)),
                             z.SETUP_FAILED)
            batches = lambda: glob.glob(os.path.join(temp, '_DEL_ME_*.BAT'))  # noqa: E731
            # A batch that calls another one never comes back from it.
            z.wait_until(lambda: not batches() or os.path.exists(marker), timeout=180)
            self.assertFalse(os.path.exists(marker), 'PING.BAT ran')
            self.assertEqual(batches(), [], 'the batch gives up and removes itself')
        finally:
            release()
        self.assertTrue(os.path.exists(exe), 'the batch gave up while the copy was held')

    def test_a_setup_exe_held_open_in_the_setup_folder_is_never_run(self):
        exe = self.installer('held')
        record = os.path.join(os.path.dirname(exe), 'engine.rec')
        self.assertEqual(kit.run_raw('"%s"' % z.win_path(exe), kit.engine_env(record, ENGINE_EXIT)),
                         ENGINE_EXIT)
        module = kit.record_value(record, 'module')
        setup_folder = kit.unix_path(module[:module.rindex('\\')])
        self.assertFalse(os.path.exists(setup_folder))
        os.remove(record)

        planted = Planted(os.path.dirname(exe))
        engine = planted.program(os.path.join(setup_folder, 'setup.exe'))
        release = planted.hold(engine)
        temp = os.path.dirname(setup_folder)
        aside = lambda: [os.path.join(temp, n) for n in os.listdir(temp)  # noqa: E731
                         if n.startswith(os.path.basename(setup_folder) + '.~')]
        try:
            env = dict(kit.engine_env(record, ENGINE_EXIT), **planted.env)
            status = kit.run_raw('"%s"' % z.win_path(exe), env)
            # Windows renames no folder with a file held open in it: the run
            # is then refused before anything was extracted beside it. Wine
            # renames it: the folder is moved aside with the held file, and
            # the engine runs from a folder made new.
            self.assertEqual(status, ENGINE_EXIT)
            self.assertEqual([os.listdir(f) for f in aside()], [['setup.exe']])
            self.assertEqual(kit.unix_path(kit.record_value(record, 'module')),
                             os.path.join(setup_folder, 'setup.exe'))
        finally:
            release()
            for folder in aside() + [setup_folder]:
                shutil.rmtree(folder, ignore_errors=True)
        self.assertEqual(planted.lines('started'), [])

    def test_a_posted_timer_message_starts_no_second_run(self):
        exe = self.installer('timer')
        folder = os.path.dirname(exe)
        record = os.path.join(folder, 'engine.rec')
        with z.TraceViewer(folder) as viewer:
            def runs():
                return viewer.text().count('========= ForegroundOp=')
            # The engine outlasts the posted message's delivery.
            running = z.start(exe, env=kit.engine_env(record, ENGINE_EXIT, sleep_ms=10000))
            try:
                self.assertTrue(z.wait_until(lambda: kit.record_value(record, 'commandline'), 60))
                # The installer's window class is its own path.
                code, _ = gui.run_gui_helper('timer', z.win_path(exe))
                self.assertEqual(code, 0)
                z.wait_until(lambda: running.poll() is not None or runs() > 1, 120)
                self.assertEqual(runs(), 1)
                self.assertEqual(running.wait(timeout=120), ENGINE_EXIT)
            finally:
                running.kill()
        self.assertEqual([k for k, _ in kit.read_record(record)].count('commandline'), 1)


if __name__ == '__main__':
    z.main()
