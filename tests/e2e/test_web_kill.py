#!/usr/bin/env python3
"""A web installer killed under Wine (kill -9 of its process, as a crash or
a power loss ends it) at a random moment of a slow download, once or twice,
then started again: the next run goes on from the partial file the killed
ones left, asks the server only for the rest, installs, and leaves nothing
behind; 20 of 20 trials."""
import os
import random
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import installer_kit as kit  # noqa: E402
import zelkor_e2e as z  # noqa: E402
from http_server import TestServer  # noqa: E402

TOKEN = 'publisher-kill'
FULL = 'zk-kill-full.exe'
INSTALLER = 'zk-kill-websetup.exe'
TRIALS = 20
ENGINE_EXIT = 7
# About a second per download: a kill lands in it, and the trials stay short.
SIZE = 1 << 20
RATE = SIZE


class KilledWebInstall(unittest.TestCase):
    def setUp(self):
        self.folder = z.work_dir('web_kill')
        payload = os.path.join(self.folder, 'payload')
        os.makedirs(payload)
        # Bytes that do not compress: the installer is as large as they are.
        with open(os.path.join(payload, 'data.bin'), 'wb') as f:
            f.write(random.Random(34).randbytes(SIZE))
        served = os.path.join(self.folder, 'served')
        os.makedirs(served)
        self.full = os.path.join(served, FULL)
        kit.build_installer(self.full, payload, '--web-token-text', TOKEN)
        self.size = os.path.getsize(self.full)
        self.server = TestServer(served, self.folder)
        self.exe = os.path.join(self.folder, INSTALLER)
        z.pack('build', '--stub', z.STUB, '--out', self.exe, '--web-installer', '--web-base-url',
               self.server.url().rstrip('/'), '--web-setup-name', FULL, '--web-setup-size',
               str(self.size), '--web-token-text', TOKEN, '--unsigned')
        stamp = kit.stamp_for('web-kill')
        os.utime(self.exe, (stamp, stamp))
        self.temp = os.path.dirname(kit.unix_path(
            'C:\\users\\%s\\Temp\\%s' % (os.environ.get('USER', 'root'), FULL)))
        self.clear_downloads()
        self.record = os.path.join(self.folder, 'engine.rec')
        self.env = kit.engine_env(self.record, exit_code=ENGINE_EXIT)

    def tearDown(self):
        self.server.stop()
        self.clear_downloads()

    def downloads(self):
        return sorted(n for n in os.listdir(self.temp) if n.startswith(FULL))

    def clear_downloads(self):
        for name in self.downloads():
            os.remove(os.path.join(self.temp, name))

    def partial_size(self):
        """The bytes the partial file holds, 0 without one."""
        partial = [n for n in self.downloads() if n != FULL]
        self.assertLessEqual(len(partial), 1, partial)
        return os.path.getsize(os.path.join(self.temp, partial[0])) if partial else 0

    def kill_mid_download(self, rng):
        """Starts the web installer and kills its process at a random moment
        of the download; returns when it has gone."""
        before = self.partial_size()
        asked = len(self.server.requests(FULL))
        process = z.start(self.exe, '/quiet', env=self.env)
        self.assertTrue(z.wait_until(lambda: len(self.server.requests(FULL)) > asked, 60, 0.01),
                        'no download')
        time.sleep(rng.uniform(0, 0.9 * (self.size - before) / RATE))
        self.assertEqual(z.kill_at_once(self.exe), 1, 'the web installer\'s process')
        process.process.wait(timeout=60)
        try:
            process.poll()
        except AssertionError:
            pass  # killed: no exit code

    def test_killed_mid_download_then_run_again_completes(self):
        rng = random.Random(20261214)
        runs = 0
        partials = []
        for trial in range(TRIALS):
            with self.subTest(trial=trial):
                self.server.configure(FULL, rate=RATE)
                for _ in range(1 + trial % 2):
                    self.kill_mid_download(rng)
                partial = self.partial_size()
                self.assertLessEqual(partial, self.size)
                partials.append(partial)
                # The run after the kills is not held up by the slow line.
                self.server.configure(FULL)
                self.server.clear_log()
                code = z.start(self.exe, '/quiet', env=self.env).wait(timeout=120)
                self.assertEqual(code, ENGINE_EXIT)
                runs += 1
                engines = [v for k, v in kit.read_record(self.record) if k == 'commandline']
                self.assertEqual(len(engines), runs, 'one engine run per completed run')
                # One request: the rest of what the killed runs fetched.
                self.assertEqual([(r['range'], r['sent']) for r in self.server.requests(FULL)],
                                 [('bytes=%d-' % partial if partial else None,
                                   self.size - partial)])
                self.assertEqual(self.downloads(), [])
        # Most kills cut a download in its middle: the runs after them resumed.
        self.assertGreaterEqual(len([p for p in partials if 0 < p < self.size]), TRIALS // 2,
                                partials)


if __name__ == '__main__':
    z.main()
