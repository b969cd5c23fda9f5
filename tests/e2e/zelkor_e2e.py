"""Shared helpers for the scenarios: the Wine session, paths, the builder,
running Windows programs and reading the trace."""
import json
import os
import shutil
import signal
import subprocess
import sys
import tempfile
import time
import unittest

import wine_tier

# CTest sets these; run by hand, the scripts find the build in build/ beside
# the source tree.
_ROOT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), '..', '..'))
BUILD = os.environ.get('ZELKOR_BUILD', os.path.join(_ROOT, 'build'))
PACK = os.environ.get('ZELKOR_PACK', os.path.join(BUILD, 'zelkor-pack'))
SOURCE = os.environ.get('ZELKOR_SOURCE', _ROOT)
# One Wine session (prefix, wineserver, display) per file; the demo has its own.
SESSION_FILE = os.environ.get('ZELKOR_WINE_SESSION', os.path.join(BUILD, 'wine-session.json'))
# Both Windows builds, whichever tier runs: the shipped i686 one and its
# x86_64 twin.
PRODUCT_BUILD, WIN64_BUILD = wine_tier.folders(BUILD)
PRODUCT_STUB = os.path.join(PRODUCT_BUILD, 'Stub.exe')
WIN64_STUB = os.path.join(WIN64_BUILD, 'Stub.exe')
WINE64 = wine_tier.WINE64
WINESERVER = wine_tier.WINESERVER


def use_tier(tier):
    """Runs Windows programs as `tier` says: WINE is its loader, WIN_BUILD
    its build folder (with the test kit), STUB its stub."""
    global TIER, WINE, WIN_BUILD, STUB
    TIER, WINE, WIN_BUILD, STUB = tier, tier.wine, tier.build, tier.stub


def session_tier():
    """The tier the running Wine session chose; the i686 one before any."""
    try:
        with open(SESSION_FILE) as f:
            return wine_tier.from_dict(json.load(f)['tier'])
    except (OSError, KeyError, ValueError):
        return wine_tier.i686(BUILD)


use_tier(session_tier())


def testkit(name):
    return os.path.join(WIN_BUILD, 'tools', 'testkit', name + '.exe')


def wine_env():
    try:
        with open(SESSION_FILE) as f:
            session = json.load(f)
    except FileNotFoundError:
        raise RuntimeError('no Wine session (%s): start one with python3 %s start' % (
            SESSION_FILE, os.path.join(os.path.dirname(os.path.abspath(__file__)),
                                       'wine_session.py'))) from None
    env = dict(os.environ)
    env.update(WINEPREFIX=session['prefix'], WINEDEBUG='-all', DISPLAY=session['display'],
               WINEDLLOVERRIDES='mscoree,mshtml=')
    return env


def win_path(path):
    """The Windows name of a Unix path through Wine's Z: drive."""
    return 'Z:' + os.path.abspath(path).replace('/', '\\')


def work_dir(name):
    """A fresh folder for one scenario, inside the build tree."""
    path = os.path.abspath(os.path.join(BUILD, 'e2e-work', name))
    # A killed run may have left a file system mounted inside.
    with open('/proc/mounts') as f:
        mounted = [line.split()[1] for line in f]
    for point in mounted:
        if point.startswith(path + '/'):
            subprocess.run(['umount', '-l', point], capture_output=True)
    shutil.rmtree(path, ignore_errors=True)
    os.makedirs(path)
    return path


def pack(*args):
    """Runs the native builder; fails the test on a non-zero exit."""
    result = subprocess.run([PACK, *args], capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError('zelkor-pack %s failed:\n%s%s' % (' '.join(args), result.stdout,
                                                                result.stderr))
    return result.stdout


def quote(argument):
    """One argument of a Windows command line."""
    if argument and not any(c in argument for c in ' \t"'):
        return argument
    return '"%s"' % argument.replace('"', '\\"')


class WinProcess:
    """A Windows program run under the test kit's runner, which hands over
    its whole 32-bit exit code (Wine gives a Linux parent only the low 8
    bits) and kills it when the runner is killed."""

    def __init__(self, command_line, env=None, temp=None, desktop=None):
        folder = os.path.join(BUILD, 'e2e-work', 'exit-codes')
        os.makedirs(folder, exist_ok=True)
        handle, self.exit_file = tempfile.mkstemp(dir=folder, suffix='.exit')
        os.close(handle)
        os.remove(self.exit_file)
        self.command_line = command_line
        environment = wine_env()
        environment.update(env or {})
        environment.update(ZELKOR_RAW_COMMAND_LINE=command_line,
                           ZELKOR_RAW_EXIT_FILE=win_path(self.exit_file))
        if temp:
            environment['ZELKOR_RAW_TMP'] = temp
        if desktop:
            environment['ZELKOR_RAW_DESKTOP'] = desktop
        self.process = subprocess.Popen([WINE, testkit('run_raw')], env=environment,
                                        stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                                        stderr=subprocess.DEVNULL)
        self.code = None

    def _exit_code(self):
        if self.code is None:
            try:
                with open(self.exit_file) as f:
                    text = f.read()
            except FileNotFoundError:
                raise AssertionError('no exit code of %s (runner status %s)' %
                                     (self.command_line, self.process.returncode))
            os.remove(self.exit_file)
            if text == 'start-failed':
                raise AssertionError('%s could not be started' % self.command_line)
            self.code = int(text)
        return self.code

    def poll(self):
        """None while running, else the whole exit code."""
        return None if self.process.poll() is None else self._exit_code()

    def wait(self, timeout=120):
        try:
            self.process.wait(timeout=timeout)
        except subprocess.TimeoutExpired:
            self.kill()
            raise
        return self._exit_code()

    def kill(self):
        """Ends the runner, and with it the program and what it started."""
        if self.process.poll() is None:
            self.process.kill()
            self.process.wait()


def start(exe, *args, env=None, temp=None, desktop=None):
    """Starts a Windows program (a Unix path) under Wine without waiting;
    `env` adds variables to its environment."""
    command_line = ' '.join(quote(a) for a in (win_path(exe), *args))
    return WinProcess(command_line, env=env, temp=temp, desktop=desktop)


def run(exe, *args, timeout=120, env=None):
    """Runs a Windows program under Wine and returns its whole exit code."""
    return start(exe, *args, env=env).wait(timeout=timeout)


# The installer's own exit codes when no engine ran.
PACKAGE_INVALID = 1620
USER_CANCELLED = 1602
SETUP_FAILED = 1603


# How long a first window or a helper may take to come up on a loaded
# machine: the first start of a program in a run loads fonts and libraries.
FIRST_WINDOW_S = 60


def close_windows_of(image_name, process=None):
    """Asks the program's windows to close as a user would, until `process`
    has ended (without one, a program the test did not start: twice). The
    stub's first close request only raises its abort flag and the next one
    closes; an agent's timer tick may clear the flag between them, so the
    second follows at once when the first did not end it."""
    for _ in range(3):
        for _ in range(2):
            subprocess.run([WINE, 'taskkill', '/IM', image_name], env=wine_env(),
                           stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                           stderr=subprocess.DEVNULL)
            if process is not None and wait_until(lambda: process.poll() is not None,
                                                  timeout=0.5):
                return
        if process is None:
            return
        if wait_until(lambda: process.poll() is not None, timeout=FIRST_WINDOW_S / 3):
            return

def wine_pids(exe):
    """The Linux ids of the Wine processes that run the Windows program at
    this Unix path."""
    # Wine names a program by its Windows path, or by its Unix one.
    wanted = (win_path(exe).lower(), os.path.abspath(exe).replace('/', '\\').lower())
    found = []
    for entry in os.listdir('/proc'):
        if not entry.isdigit():
            continue
        try:
            with open('/proc/%s/cmdline' % entry, 'rb') as f:
                first = f.read().split(b'\0')[0].decode('utf-8', 'replace')
        except OSError:
            continue
        if first.replace('/', '\\').lower() in wanted:
            found.append(int(entry))
    return found


def kill_at_once(exe):
    """kill -9 of every process running the Windows program at this Unix
    path (a crash or a power loss: no time passes, nothing is told); returns
    how many there were."""
    pids = wine_pids(exe)
    for pid in pids:
        try:
            os.kill(pid, signal.SIGKILL)
        except ProcessLookupError:
            pass
    return len(pids)


def wait_for_window(window_class, timeout=FIRST_WINDOW_S):
    """True once a top-level window of that class exists and takes messages."""
    return subprocess.run([WINE, testkit('gui_helper'), '-', 'wait', window_class,
                           str(int(timeout * 1000))], env=wine_env(), stdin=subprocess.DEVNULL,
                          stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                          timeout=timeout + FIRST_WINDOW_S).returncode == 0


def wait_until(predicate, timeout=20.0, step=0.05):
    end = time.time() + timeout
    while time.time() < end:
        if predicate():
            return True
        time.sleep(step)
    return predicate()


class TraceViewer:
    """The test kit's ".ZDebug." window, recording every trace message."""

    def __init__(self, folder, exe=None):
        self.out = os.path.join(folder, 'trace.rec')
        self.stop_file = os.path.join(folder, 'trace.stop')
        # Programs find the viewer on their own desktop only.
        self.exe = exe or testkit('trace_viewer')

    def __enter__(self):
        for path in (self.out, self.stop_file):
            if os.path.exists(path):
                os.remove(path)
        self.process = start(self.exe, win_path(self.out), win_path(self.stop_file))
        if not wait_until(lambda: os.path.exists(self.out), FIRST_WINDOW_S):
            raise AssertionError('the trace viewer did not start')
        return self

    def __exit__(self, *exc):
        open(self.stop_file, 'w').close()
        try:
            self.process.wait(timeout=FIRST_WINDOW_S)
        except subprocess.TimeoutExpired:
            pass  # killed by the wait

    def messages(self):
        """[(channel, text)] in the order received."""
        with open(self.out, 'rb') as f:
            data = f.read()
        result, at = [], 0
        while at < len(data):
            newline = data.index(b'\n', at)
            channel, length = (int(x) for x in data[at:newline].split())
            text = data[newline + 1:newline + 1 + length]
            result.append((channel, text.decode('latin-1')))
            at = newline + 1 + length + 1
        return result

    def text(self):
        return ''.join(t for _, t in self.messages())

    def lines(self):
        return self.text().split('\n')


# CTest's SKIP_RETURN_CODE: the scenario passed, but some case could not run
# here, and CTest says so instead of showing a pass.
SKIPPED = 77


def main():
    program = unittest.main(verbosity=2, exit=False)
    result = program.result
    if not result.wasSuccessful():
        sys.exit(1)
    if result.testsRun == 0:
        print('no test ran')
        sys.exit(1)
    sys.exit(SKIPPED if result.skipped else 0)
