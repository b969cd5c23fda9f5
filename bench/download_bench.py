"""The download part of make bench: a web install of a 50 MB full installer,
and the update agent's download of the same installer, from a loopback server
of the test kit and from the same server limited to 10 MB/s (a slower line),
each beside curl on the same server, in bench.py's run and Wine session.

A download is timed from the moment its first request for the installer
reaches the server (the server notes the time of each request) to the moment
the downloaded file stands under its name: the stub renames its partial file
when the last byte is written, curl has closed its file when it exits. The
web installer runs as a user starts it (its window shown) and hidden
("/hide", timed whole from process start to exit, beside the local run of
the same full installer); the agent is the resident copy of a plain agent,
taking a published update on its first probe, timed also to the installer's
run (its run entry, the memory probe, writes its file).

The server counts the body bytes it sent per request: a download that
fetched more than the installer's bytes once (the agent's one-byte size
query aside) fails the bench."""
import os
import random
import shutil
import subprocess
import time

MB = 1000 * 1000
SIZE = 50 * MB
LINE_RATE = 10 * MB  # bytes per second
SEED = 20261213
TOKEN = 'zelkor bench'
FULL = 'full.exe'
LINES = (('loopback', None), ('line', LINE_RATE))
# The agent's first probe comes about four seconds after its start.
AGENT_PATIENCE_S = 120


class DownloadBench:
    """`bench` is bench.py's Bench in its Wine session; `sh`, `cached` and
    `digest` are its helpers."""

    def __init__(self, bench, sh, cached, digest):
        self.bench = bench
        self.z = bench.z
        self.sh = sh
        self.cached = cached
        self.digest = digest
        self.work = os.path.join(bench.work, 'download')
        from http_server import TestServer
        self.TestServer = TestServer

    # ---- inputs ---------------------------------------------------------

    def make_full_installer(self):
        """50 MB that do not compress (an installer's payload mostly does not)
        and the probe as run entry, with the web and the agent token."""
        payload = os.path.join(self.work, 'payload')
        self.full = os.path.join(self.work, FULL)
        # A quick check of the bench (--scale) downloads less.
        megabytes = max(1, round(SIZE * self.bench.scale / MB))
        key = self.digest(self.bench.stub, self.bench.pack, self.bench.probe, SEED, megabytes,
                          TOKEN)

        def make():
            shutil.rmtree(payload, ignore_errors=True)
            os.makedirs(payload)
            rng = random.Random(SEED)
            with open(os.path.join(payload, 'media.pak'), 'wb') as f:
                for _ in range(megabytes):
                    f.write(rng.randbytes(MB))
            self.sh(self.bench.pack, 'build', '--stub', self.bench.stub, '--out', self.full,
                          '--add', payload, '--add', self.bench.probe + '=setup.exe',
                          '--run', 'setup.exe', '--web-token-text', TOKEN,
                          '--agent-token-text', TOKEN)
            shutil.rmtree(payload)
        self.cached(self.full, key, make)
        self.full_size = os.path.getsize(self.full)

    def serve(self, name, rate):
        """A server of the test kit for one line, serving the full installer
        (and the agent's descriptor of it) from a folder of its own."""
        root = os.path.join(self.work, 'served-' + name)
        shutil.rmtree(root, ignore_errors=True)
        os.makedirs(root)
        os.link(self.full, os.path.join(root, FULL))
        server = self.TestServer(root, root, lifetime=3 * 3600)
        server.root_folder = root
        if rate:
            for path in (FULL, 'Bench.info'):
                server.configure(path, rate=rate)
        self.sh(self.bench.pack, 'info', '--out', os.path.join(root, 'Bench.info'),
                      '--version', '2', '--base-url', server.url().rstrip('/'),
                      '--installer', os.path.join(root, FULL), '--program-name', 'Bench')
        return server

    # ---- one download each ---------------------------------------------

    def temp_folder(self):
        return self.bench.drive_c('users', os.environ.get('USER', 'root'), 'Temp')

    def clear_temp(self, prefix=''):
        temp = self.temp_folder()
        for name in os.listdir(temp) if os.path.isdir(temp) else []:
            if name.startswith(prefix):
                path = os.path.join(temp, name)
                shutil.rmtree(path) if os.path.isdir(path) else os.remove(path)

    def transfer(self, server, agent, who):
        """The times of the first request of `agent` (None: anyone's) for
        the installer and of its first that took more than a byte, and the
        bytes sent per request; fails loudly when the installer's bytes were
        sent more than once."""
        found = [r for r in server.requests('/' + FULL) if agent in (None, r['agent'])]
        if not found:
            raise RuntimeError('no download request of %s reached the server' % agent)
        sent = [r['sent'] or 0 for r in found]
        # The agent's size query asks for one byte ("bytes=0-0").
        if sum(sent) > self.full_size + 1:
            raise RuntimeError('%s fetched the installer more than once: %s' % (
                who, ', '.join('%s %s: %d bytes' % (r['agent'], r['range'] or 'whole', n)
                               for r, n in zip(found, sent))))
        body = next((r['time'] for r, n in zip(found, sent) if n > 1), found[-1]['time'])
        return found[0]['time'], body, [[r['range'], n] for r, n in zip(found, sent)]

    def local_run(self, run):
        """The full installer run where it lies, "/hide", process start to exit."""
        start = time.time()
        status = self.z.run(self.full, '/hide', timeout=600)
        whole = time.time() - start
        if status != 0:
            raise RuntimeError('the local run ended with %d' % status)
        return {'whole_seconds': whole}

    @staticmethod
    def wait_for(path, process, timeout):
        """The time `path` appeared, polled every 2 ms."""
        end = time.time() + timeout
        while not os.path.exists(path):
            if time.time() > end or (process is not None and process.poll() is not None):
                raise RuntimeError('%s did not appear' % path)
            time.sleep(0.002)
        return time.time()

    def web_install(self, server, name, run, hidden=False):
        folder = os.path.join(self.work, 'web-%s%s' % (name, '-hidden' if hidden else ''))
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        exe = os.path.join(folder, 'websetup.exe')
        self.sh(self.bench.pack, 'build', '--stub', self.bench.stub, '--out', exe,
                      '--web-installer', '--unsigned', '--web-base-url', server.url().rstrip('/'),
                      '--web-setup-name', FULL, '--web-setup-size', str(self.full_size),
                      '--web-token-text', TOKEN)
        self.clear_temp(FULL)
        server.clear_log()
        os.sync()
        start = time.time()
        process = self.z.start(exe, *(['/hide'] if hidden else []))
        arrived = self.wait_for(os.path.join(self.temp_folder(), FULL), process, 600)
        status = process.wait(timeout=600)
        whole = time.time() - start
        if status != 0:
            raise RuntimeError('the web install ended with %d' % status)
        first, _, sent = self.transfer(server, None, 'the web installer')
        # Where the whole run goes: before the first request, the transfer,
        # after it (checks, extraction, the run entry, clean-up).
        return {'seconds': arrived - first, 'whole_seconds': whole, 'sent': sent,
                'to_request_seconds': first - start, 'after_seconds': start + whole - arrived}

    def agent_download(self, server, name, run):
        folder = os.path.join(self.work, 'agent-%s' % name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        # A name of its own per run: a plain agent makes no copy while one
        # of its name is resident.
        agent_name = 'BenchAgent%s%d.exe' % (name, run)
        # The resident copy stores the installer under a name of its own.
        download = 'X_%s.update.exe' % agent_name
        agent = os.path.join(folder, agent_name)
        self.sh(self.bench.pack, 'build', '--stub', self.bench.stub, '--out', agent,
                      '--auto-update-prog', '--unsigned', '--agent-name', agent_name, '--info-file',
                      'Bench.info', '--update-base-url', server.url().rstrip('/'),
                      '--agent-token-text', TOKEN)
        self.sh(self.bench.pack, 'original', '--out',
                      os.path.join(folder, 'Bench.original'), '--version', '1',
                      '--program-name', 'Bench', '--target-dir', self.z.win_path(folder),
                      '--probe-interval', '0')
        server.clear_log()
        ran = os.path.join(folder, 'probe-out.txt')
        os.sync()
        try:
            if self.z.run(agent, timeout=120,
                          env={'ZELKOR_BENCH_PROBE_OUT': self.z.win_path(ran)}) != 0:
                raise RuntimeError('the plain agent failed to start its copy')
            arrived = self.wait_for(os.path.join(folder, download), None, AGENT_PATIENCE_S)
            started = self.wait_for(ran, None, AGENT_PATIENCE_S)
        finally:
            # Measured: the installer's run that would follow is not.
            for image in (agent_name, 'X_' + agent_name, download):
                subprocess.run([self.z.WINE, 'taskkill', '/F', '/IM', image],
                               env=self.z.wine_env(), stdin=subprocess.DEVNULL,
                               stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        # The download from its request; the update from the size query,
        # the agent's first request for the installer.
        first, body, sent = self.transfer(server, None, 'the agent')
        return {'seconds': arrived - body, 'to_run_seconds': started - first, 'sent': sent}

    def curl(self, server, name, run):
        out = os.path.join(self.work, 'curl-%s.bin' % name)
        if os.path.exists(out):
            os.remove(out)
        server.clear_log()
        os.sync()
        subprocess.run(['curl', '-s', '-f', '-o', out, server.url(FULL)], check=True)
        done = time.time()
        if os.path.getsize(out) != self.full_size:
            raise RuntimeError('curl fetched %d bytes' % os.path.getsize(out))
        os.remove(out)
        return {'seconds': done - self.transfer(server, 'curl/' + self.curl_version, 'curl')[1]}

    # ---- the runs --------------------------------------------------------

    def measure(self, runs):
        os.makedirs(self.work, exist_ok=True)
        self.make_full_installer()
        self.curl_version = subprocess.run(['curl', '--version'], capture_output=True,
                                           text=True, check=True).stdout.split()[1]
        servers = {name: self.serve(name, rate) for name, rate in LINES}
        results = {name: {'web': [], 'web_hidden': [], 'agent': [], 'curl': []}
                   for name, _ in LINES}
        local = []
        try:
            for run in range(runs):
                print('bench: downloads, run %d of %d' % (run + 1, runs), flush=True)
                local.append(self.local_run(run))
                # Interleaved like the extraction runs, so that the load of
                # the shared machine falls on every figure alike.
                for name, _ in LINES:
                    server = servers[name]
                    results[name]['curl'].append(self.curl(server, name, run))
                    results[name]['web'].append(self.web_install(server, name, run))
                    results[name]['web_hidden'].append(
                        self.web_install(server, name, run, hidden=True))
                    results[name]['agent'].append(self.agent_download(server, name, run))
        finally:
            for server in servers.values():
                server.stop()
                shutil.rmtree(server.root_folder, ignore_errors=True)
            self.clear_temp()
        return {'size': self.full_size, 'line_rate': LINE_RATE, 'curl': self.curl_version,
                'runs': results, 'local_runs': local}
