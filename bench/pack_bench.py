#!/usr/bin/env python3
"""The builder's benchmark: time and peak memory of `zelkor-pack build` on
the 200 MiB payload of the stub's benchmark and on one 1 GiB file, beside
makensis (NSIS, zlib) packing the same files. Writes results/pack.md and
results/pack.json and the table between the pack-bench markers of the
top-level README. No Wine is needed: both builders run natively."""
import argparse
import os
import random
import shutil
import statistics
import subprocess
import sys
import tempfile
import time

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, 'bench')
DEFAULT_RESULTS = os.path.join(BENCH, 'results')
sys.path.insert(0, BENCH)
import payload as payload_maker  # noqa: E402
from bench import machine_facts, publish, sh  # noqa: E402

MIB = 1 << 20
BIG_SIZE = 1 << 30
BIG_SEED = 20241213
ENGINE = b'MZ the run entry of the benchmark installers\r\n'
TIME = '/usr/bin/time'


def measure(command):
    """Runs a command under GNU time; returns (seconds, peak resident bytes)
    of that process alone. (The rusage of a child of this script would also
    count the copy of this script it was before it started the command.)"""
    with tempfile.NamedTemporaryFile('r') as figures, tempfile.TemporaryFile() as errors:
        result = subprocess.run([TIME, '-f', '%e %M', '-o', figures.name, *command],
                                stdout=subprocess.DEVNULL, stderr=errors)
        if result.returncode != 0:
            errors.seek(0)
            raise RuntimeError('%s failed (%d): %s' % (command[0], result.returncode,
                                                       errors.read().decode(errors='replace')))
        seconds, kib = figures.read().split()[-2:]
    return float(seconds), int(kib) * 1024


def make_big_file(path):
    """1 GiB in 1 MiB pieces, text-like and random in turn: a large data
    file that compresses about as the payload does."""
    stamp = path + '.stamp'
    wanted = '%d %d %s' % (BIG_SEED, BIG_SIZE, payload_maker.version())
    if os.path.exists(path) and os.path.exists(stamp) and open(stamp).read() == wanted:
        return
    print('pack bench: making the 1 GiB file %s' % path, flush=True)
    rng = random.Random(BIG_SEED)
    text = payload_maker.TextMaker(rng).make(MIB)
    with open(path, 'wb') as f:
        for piece in range(BIG_SIZE // MIB):
            f.write(text if piece % 2 == 0 else rng.randbytes(MIB))
    os.utime(path, (payload_maker.STAMP, payload_maker.STAMP))
    with open(stamp, 'w') as f:
        f.write(wanted)


class PackBench:
    def __init__(self, build, runs, results, compare):
        self.build = build
        self.runs = runs
        self.results_folder = results
        self.work = os.path.join(build, 'bench', 'pack')
        self.pack = os.path.join(build, 'zelkor-pack')
        self.stub = os.path.join(build, 'win', 'Stub.exe')
        self.compare = compare
        self.results = {}

    def inputs(self):
        os.makedirs(self.work, exist_ok=True)
        payload = os.path.join(self.build, 'bench', 'payload')
        count, total = payload_maker.ensure(payload)
        big = os.path.join(self.work, 'one-gib.bin')
        make_big_file(big)
        self.engine = os.path.join(self.work, 'setup.exe')
        with open(self.engine, 'wb') as f:
            f.write(ENGINE)
        return [('payload', 'the 200 MiB payload (%s files)' % '{:,}'.format(count + 1), payload,
                 total + len(ENGINE)),
                ('big', 'one 1 GiB file (text-like and random MiB in turn)', big,
                 BIG_SIZE + len(ENGINE))]

    def ours(self, pack, source, out):
        return [pack, 'build', '--stub', self.stub, '--out', out, '--add', source,
                '--add', self.engine + '=setup.exe', '--run', 'setup.exe']

    def nsis(self, source, out):
        script = os.path.join(self.work, 'peer.nsi')
        files = ('  File /r "%s/*"' % source if os.path.isdir(source)
                 else '  File "%s"' % source)
        with open(script, 'w') as f:
            f.write('\n'.join([
                'Unicode true', 'Target x86-unicode', 'SetCompressor zlib',
                'Name "Zelkor pack bench"', 'OutFile "%s"' % out, 'SilentInstall silent',
                'RequestExecutionLevel user', 'InstallDir "$TEMP\\zbench-pack"', 'Section',
                '  SetOutPath "$INSTDIR"', files, '  File "/oname=setup.exe" "%s"' % self.engine,
                'SectionEnd', '']))
        return ['makensis', '-V1', script]

    def run(self):
        inputs = self.inputs()
        builders = [('ours', 'zelkor-pack (this build)',
                     lambda src, out: self.ours(self.pack, src, out))]
        if self.compare:
            builders.append(('before', 'zelkor-pack before (%s)' % self.compare[1],
                             lambda src, out: self.ours(self.compare[0], src, out)))
        if shutil.which('makensis'):
            self.results['peer_version'] = 'NSIS ' + sh('makensis', '-VERSION').strip()
            builders.append(('nsis', 'makensis (%s, zlib)' % self.results['peer_version'],
                             self.nsis))
        figures = {}
        for key, what, source, size in inputs:
            runs = {builder: [] for builder, _, _ in builders}
            # Interleaved, so that the load of the shared machine falls on
            # every builder alike.
            for i in range(self.runs):
                for builder, name, command in builders:
                    out = os.path.join(self.work, '%s-%s.exe' % (builder, key))
                    print('pack bench: %s, %s, run %d of %d' % (name, key, i + 1, self.runs),
                          flush=True)
                    if os.path.exists(out):
                        os.remove(out)
                    # Earlier writes go to disk before the clock starts.
                    os.sync()
                    seconds, peak = measure(command(source, out))
                    runs[builder].append({'seconds': round(seconds, 2), 'peak': peak,
                                          'output': os.path.getsize(out)})
                    os.remove(out)
            for builder, name, _ in builders:
                figures['%s/%s' % (builder, key)] = {
                    'builder': name, 'input': what, 'input_bytes': size, 'runs': runs[builder],
                    'seconds': statistics.median(r['seconds'] for r in runs[builder]),
                    'peak': max(r['peak'] for r in runs[builder]),
                    'output': runs[builder][-1]['output']}
        self.results['figures'] = figures
        self.results['inputs'] = [[key, what, size] for key, what, _, size in inputs]
        self.results['builders'] = [[builder, name] for builder, name, _ in builders]
        self.results['runs_per_figure'] = self.runs
        self.results['machine'] = machine_facts()
        self.publish()

    def publish(self):
        publish(self.results_folder, 'pack', self.results, report(self.results), 'pack-bench')


def report(r):
    m = r['machine']
    lines = ['%s; %s, %d cores, %s GiB; Linux %s; commit %s; load average %s after.' % (
                 m['date'], m['cpu'], m['cores'], m['memory_gib'], m['kernel'], m['commit'],
                 ' '.join('%.1f' % x for x in m['load_average'])),
             '', 'Medians of %d runs, the builders taking turns; the peak is the largest '
             'resident size of the builder\'s process (GNU time).' % r['runs_per_figure'], '',
             '| Input | Builder | Time | MiB/s | Peak memory | Installer |',
             '|---|---|---:|---:|---:|---:|']
    for key, what, size in r['inputs']:
        for builder, _ in r['builders']:
            f = r['figures'].get('%s/%s' % (builder, key))
            if not f:
                continue
            lines.append('| %s | %s | %.1f s | %.0f | %.1f MiB | %s |' % (
                what, f['builder'], f['seconds'], size / MIB / f['seconds'], f['peak'] / MIB,
                '{:,}'.format(f['output'])))
    lines += ['', 'Notes.', '',
              '- The builders read the same files and compress with zlib at their default '
              'level (9); the installers are made for the i686 stubs.',
              '- zelkor-pack streams: each file is read in 1 MiB pieces and its blocks are '
              'written to the output as they are made, so its memory does not grow with the '
              'files. Above 50 MiB, where the stub does not sum the package, every block is a '
              'zlib stream with its check value (a stored stream where compression does not '
              'help).', '']
    return '\n'.join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--build', default='build')
    parser.add_argument('--runs', type=int, default=int(os.environ.get('BENCH_PACK_RUNS', '3')))
    parser.add_argument('--results', help='folder for pack.md and pack.json '
                        '(default: bench/results)')
    parser.add_argument('--compare', nargs=2, metavar=('PACK', 'LABEL'),
                        help='another zelkor-pack to measure beside this one, as LABEL')
    args = parser.parse_args()
    build = os.path.abspath(os.path.join(ROOT, args.build))
    PackBench(build, args.runs, os.path.abspath(args.results) if args.results else DEFAULT_RESULTS,
              args.compare and [os.path.abspath(args.compare[0]), args.compare[1]]).run()
    return 0


if __name__ == '__main__':
    sys.exit(main())
