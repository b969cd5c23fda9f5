#!/usr/bin/env python3
"""Starts (or stops) what every scenario shares: a Wine prefix inside the
build tree, one persistent wineserver and one Xvfb display; and chooses the
tier that runs Windows programs (wine_tier.py)."""
import glob
import json
import os
import select
import shutil
import signal
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import wine_tier  # noqa: E402
import zelkor_e2e as z  # noqa: E402
from zelkor_e2e import BUILD, SESSION_FILE, WINE64, WINESERVER  # noqa: E402

PREFIX = os.environ.get('ZELKOR_WINE_PREFIX', os.path.join(os.path.abspath(BUILD), 'wineprefix'))


def base_env(display):
    env = dict(os.environ)
    env.update(WINEPREFIX=PREFIX, WINEDEBUG='-all', DISPLAY=display,
               WINEDLLOVERRIDES='mscoree,mshtml=')
    return env


def start_xvfb():
    """Lets Xvfb pick a free display itself and report it once it listens:
    choosing a number first would race other runs on this machine."""
    read_end, write_end = os.pipe()
    xvfb = subprocess.Popen(['Xvfb', '-displayfd', str(write_end), '-screen', '0',
                             '1024x768x24', '-nolisten', 'tcp'], pass_fds=(write_end,),
                            stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                            start_new_session=True)
    os.close(write_end)
    number = b''
    with os.fdopen(read_end, 'rb', buffering=0) as report:
        while select.select([report], [], [], 60)[0]:
            chunk = report.read(16)
            if not chunk:
                break
            number += chunk
            if number.endswith(b'\n'):
                break
    if not number.strip().isdigit():
        xvfb.kill()
        raise RuntimeError('Xvfb did not start')
    return xvfb, ':' + number.strip().decode()


def clean_temp_folders():
    """A run that was killed leaves its setup folders and downloads behind;
    the next run starts without them."""
    drive_c = os.path.join(PREFIX, 'drive_c')
    for temp in [os.path.join(drive_c, 'windows', 'temp'),
                 *glob.glob(os.path.join(drive_c, 'users', '*', 'Temp'))]:
        if not os.path.isdir(temp) or os.path.islink(temp):
            continue
        for name in os.listdir(temp):
            path = os.path.join(temp, name)
            if os.path.isdir(path) and not os.path.islink(path):
                shutil.rmtree(path, ignore_errors=True)
            else:
                os.remove(path)


def start():
    stop(quiet=True)
    xvfb, display = start_xvfb()
    env = base_env(display)
    # One persistent server for the whole run, started before anything else
    # (a server left by an earlier run is taken over as it is).
    os.makedirs(PREFIX, exist_ok=True)
    subprocess.run([WINESERVER, '-p'], env=env, stderr=subprocess.DEVNULL)
    # The 64-bit loader makes the prefix, so that it holds the 64-bit DLLs
    # and, where 32-bit Wine is installed, the 32-bit ones as well.
    if not os.path.exists(os.path.join(PREFIX, 'system.reg')):
        subprocess.run([WINE64, 'wineboot', '-i'], env=env, check=True, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    # Without a window manager, managed windows take seconds to close.
    subprocess.run([WINE64, 'reg', 'add', r'HKCU\Software\Wine\X11 Driver', '/v', 'Managed',
                    '/d', 'N', '/f'], env=env, check=True, stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)
    tier = wine_tier.choose(BUILD, env)
    z.use_tier(tier)
    clean_temp_folders()
    with open(SESSION_FILE, 'w') as f:
        json.dump({'prefix': PREFIX, 'display': display, 'xvfb_pid': xvfb.pid,
                   'tier': tier.as_dict()}, f)
    line = wine_tier.describe(tier)
    with open(wine_tier.note_path(SESSION_FILE), 'w') as f:
        f.write(line + '\n')
    print('wine session: prefix %s, display %s' % (PREFIX, display))
    print(line)
    return tier


def stop(quiet=False):
    if not os.path.exists(SESSION_FILE):
        return
    with open(SESSION_FILE) as f:
        session = json.load(f)
    subprocess.run([WINESERVER, '-k'], env=base_env(session['display']),
                   stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
    try:
        os.kill(session['xvfb_pid'], signal.SIGTERM)
    except ProcessLookupError:
        pass
    os.remove(SESSION_FILE)
    if not quiet:
        print('wine session stopped')


if __name__ == '__main__':
    {'start': start, 'stop': stop}[sys.argv[1]]()
