#!/usr/bin/env python3
"""The compression benchmark: our installers packed with zlib and with LZMA
against makensis (zlib, and solid LZMA) and 7-Zip's archive, on two payloads:
the stub benchmark's synthetic one and a real application tree made from
files Debian already put on this machine (the 32-bit Wine package's PE DLLs
and Python's standard library). For each: installer size, builder time and
memory, and the whole silent run under Wine with the stub's peak memory.
Writes results/compress.md and .json and the README table between the
compress-bench markers."""
import argparse
import json
import os
import re
import shutil
import statistics
import subprocess
import sys

ROOT = os.path.dirname(os.path.dirname(os.path.abspath(__file__)))
BENCH = os.path.join(ROOT, 'bench')
DEFAULT_RESULTS = os.path.join(BENCH, 'results')
sys.path.insert(0, BENCH)
import payload as payload_maker  # noqa: E402
from bench import PROBE_NAME, Bench, digest, publish, sh  # noqa: E402
from pack_bench import measure  # noqa: E402

MIB = 1 << 20
WINE_DLLS = '/usr/lib/i386-linux-gnu/wine/i386-windows'
PYTHON_LIBRARY = '/usr/lib/python3.11'
# About the size of a typical application tree: binaries first, then text.
DLL_BUDGET = 135 * MIB
DLL_LARGEST = 8 * MIB
SKIPPED_PYTHON = {'__pycache__', 'site-packages', 'dist-packages', 'test'}
NSIS_KINDS = [('nsis-zlib', 'makensis, zlib', 'zlib'),
              ('nsis-lzma', 'makensis, /SOLID lzma', '/SOLID lzma')]


def real_tree_sources():
    """(source, name in the tree) for the real payload, in a fixed order."""
    chosen, total = [], 0
    for name in sorted(os.listdir(WINE_DLLS)):
        path = os.path.join(WINE_DLLS, name)
        size = os.path.getsize(path)
        if not name.endswith('.dll') or size > DLL_LARGEST:
            continue
        if total + size > DLL_BUDGET:
            break
        chosen.append((path, os.path.join('bin', name)))
        total += size
    for folder, folders, files in os.walk(PYTHON_LIBRARY):
        folders[:] = sorted(f for f in folders if f not in SKIPPED_PYTHON)
        for name in sorted(files):
            path = os.path.join(folder, name)
            if not os.path.islink(path):
                chosen.append((path, os.path.join('lib', os.path.relpath(path, PYTHON_LIBRARY))))
    return chosen


def ensure_real_tree(folder):
    """Copies the real payload once; made again when its file list or the
    packages behind it change. Returns (files, bytes, what it is made of)."""
    sources = real_tree_sources()
    versions = sh('dpkg-query', '-W', '-f', '${Package} ${Version}\\n', 'libwine:i386',
                  'libpython3.11-stdlib').strip().replace('\n', ', ')
    stamp_path = folder + '.stamp'
    wanted = '%s\n%s' % (versions, '\n'.join('%s %d' % (s, os.path.getsize(s))
                                              for s, _ in sources))
    if not (os.path.isdir(folder) and os.path.exists(stamp_path)
            and open(stamp_path).read() == wanted):
        print('compress bench: copying the real payload to %s' % folder, flush=True)
        shutil.rmtree(folder, ignore_errors=True)
        for source, name in sources:
            target = os.path.join(folder, name)
            os.makedirs(os.path.dirname(target), exist_ok=True)
            shutil.copyfile(source, target)
            os.utime(target, (payload_maker.STAMP, payload_maker.STAMP))
        with open(stamp_path, 'w') as f:
            f.write(wanted)
    total = sum(os.path.getsize(s) for s, _ in sources)
    return len(sources), total, versions


class CompressBench(Bench):
    def __init__(self, build, runs, results):
        super().__init__(build, runs, None, results)
        self.compress_work = os.path.join(self.work, 'compress')

    def supports_lzma(self):
        return '--compress' in subprocess.run([self.pack, 'build', '--help'],
                                              capture_output=True, text=True).stdout

    # ---- inputs ---------------------------------------------------------

    def payloads(self):
        synthetic = os.path.join(self.work, 'payload')
        count, total = payload_maker.ensure(synthetic)
        real = os.path.join(self.work, 'real-payload')
        real_count, real_total, versions = ensure_real_tree(real)
        return [('synthetic', 'the synthetic payload (%s files)' % '{:,}'.format(count),
                 synthetic, count, total),
                ('real', 'the real tree (%s files: Wine DLLs, Python library; %s)' % (
                    '{:,}'.format(real_count), versions), real, real_count, real_total)]

    def ours_command(self, source, out, method):
        command = [self.pack, 'build', '--stub', self.stub, '--out', out, '--add', source,
                   '--add', self.probe + '=' + PROBE_NAME, '--run', PROBE_NAME]
        return command + (['--compress', method] if method else [])

    def nsis_command(self, source, out, compressor):
        script = out + '.nsi'
        with open(script, 'w') as f:
            f.write('\n'.join([
                'Unicode true', 'Target ' + self.peer_target, 'SetCompressor ' + compressor,
                'Name "Zelkor compress bench"', 'OutFile "%s"' % out, 'SilentInstall silent',
                'RequestExecutionLevel user', 'InstallDir "$TEMP\\zbench-peer"', 'Section',
                '  SetOutPath "$INSTDIR"', '  File /r "%s/*"' % source,
                '  File "/oname=%s" "%s"' % (PROBE_NAME, self.probe), 'SectionEnd', '']))
        return ['makensis', '-V1', script]

    def builders(self):
        """(key, label, command maker, runs under Wine)."""
        kinds = []
        if self.supports_lzma():
            kinds += [('ours-zlib', 'zelkor-pack, zlib',
                       lambda s, o: self.ours_command(s, o, 'zlib'), 'ours'),
                      ('ours-lzma', 'zelkor-pack, lzma',
                       lambda s, o: self.ours_command(s, o, 'lzma'), 'ours')]
        else:
            kinds.append(('ours-zlib', 'zelkor-pack (zlib only)',
                          lambda s, o: self.ours_command(s, o, None), 'ours'))
        for key, label, compressor in NSIS_KINDS:
            kinds.append((key, label, lambda s, o, c=compressor: self.nsis_command(s, o, c),
                          'nsis'))
        kinds.append(('7zz-mx5', '7-Zip archive, -mx5 (no stub)',
                      lambda s, o: ['7zz', 'a', '-bd', '-mx5', o, os.path.join(s, '*')], None))
        return kinds

    def build_all(self, payloads, builders):
        """Builds every installer once, timing the builder (GNU time)."""
        made = {}
        for key, _, source, _, _ in payloads:
            stamp = open(source + '.stamp').read() if key == 'real' else payload_maker.version()
            for builder, label, command, runner in builders:
                out = os.path.join(self.compress_work, '%s-%s.%s' % (
                    key, builder, '7z' if runner is None else 'exe'))
                # The peers' builds take minutes and do not change with our
                # code: made again only when their input or command does.
                inputs = [stamp, ' '.join(command(source, out)), self.probe]
                if runner == 'ours':
                    inputs += [self.pack, self.stub]
                figures_path = out + '.figures'
                wanted = digest(*inputs)
                if os.path.exists(figures_path) and os.path.exists(out):
                    with open(figures_path) as f:
                        figures = json.load(f)
                    if figures.get('key') == wanted:
                        made[(key, builder)] = dict(figures, path=out)
                        continue
                if os.path.exists(out):
                    os.remove(out)
                print('compress bench: %s on the %s payload' % (label, key), flush=True)
                os.sync()
                seconds, peak = measure(command(source, out))
                figures = {'key': wanted, 'size': os.path.getsize(out),
                           'build_seconds': round(seconds, 1), 'build_peak': peak}
                with open(figures_path, 'w') as f:
                    json.dump(figures, f)
                made[(key, builder)] = dict(figures, path=out)
        return made

    # ---- runs under Wine -------------------------------------------------

    def run_nsis(self, installer, files):
        target = self.drive_c('zbench', 'peer')
        self.fresh(target)
        seconds, status, _, linux_peak = self.wine(installer, '/S', r'/D=C:\zbench\peer')
        count = sum(len(names) for _, _, names in os.walk(target))
        if status != 0 or count != files:
            raise RuntimeError('%s failed (status %d, %d files)' % (installer, status, count))
        return {'wall_ms': round(seconds * 1000), 'linux_vmhwm': linux_peak}

    def run_in_session(self, tier):
        self.use_tier(tier)
        os.makedirs(self.compress_work, exist_ok=True)
        self.make_tools()
        payloads = self.payloads()
        builders = self.builders()
        made = self.build_all(payloads, builders)
        runs = {}
        with self.z.TraceViewer(self.work) as viewer:
            self.wine(self.probe)
            for i in range(self.runs):
                # Interleaved, so that the load of the shared machine falls on
                # every installer alike.
                for key, _, _, files, _ in payloads:
                    for builder, label, _, runner in builders:
                        if runner is None:
                            continue
                        print('compress bench: run %d of %d, %s, %s' % (
                            i + 1, self.runs, key, label), flush=True)
                        installer = made[(key, builder)]['path']
                        if runner == 'ours':
                            figure = self.run_ours(installer, viewer, 'compress')
                        else:
                            figure = self.run_nsis(installer, files + 1)
                        runs.setdefault('%s/%s' % (key, builder), []).append(figure)
        self.results.update({
            'payloads': [[key, what, files, size] for key, what, _, files, size in payloads],
            'builders': [[builder, label, runner] for builder, label, _, runner in builders],
            'made': {'%s/%s' % k: {n: v for n, v in f.items() if n not in ('path', 'key')}
                     for k, f in made.items()},
            'runs': runs, 'runs_per_figure': self.runs})
        self.results['machine'] = self.machine()

    def publish(self):
        publish(self.results_folder, 'compress', self.results, report(self.results), 'compress-bench')


def report(r):
    m = r['machine']
    lines = ['%s; %s, %d cores, %s GiB; Linux %s; %s; commit %s; load average %s after.' % (
                 m['date'], m['cpu'], m['cores'], m['memory_gib'], m['kernel'], m['wine'],
                 m['commit'], ' '.join('%.1f' % x for x in m['load_average'])),
             '', 'Whole silent runs: medians of %d, the installers taking turns, from process '
             'start to exit under Wine (ours `/hide`, NSIS `/S`). Peak: the stub\'s peak '
             'working set as Windows counts it (ours; the probe reads it), else the '
             'process\'s peak resident size seen from Linux.' % r['runs_per_figure'], '',
             '| Payload | Builder | Installer | vs 7-Zip -mx5 | Whole silent run | Peak '
             'memory | Build time | Builder memory |',
             '|---|---|---:|---:|---:|---:|---:|---:|']
    for key, what, files, size in r['payloads']:
        seven = r['made'].get('%s/7zz-mx5' % key, {}).get('size')
        for builder, label, runner in r['builders']:
            made = r['made']['%s/%s' % (key, builder)]
            runs = r['runs'].get('%s/%s' % (key, builder))
            wall = peak = '-'
            if runs:
                wall = '%.2f s' % (statistics.median(x['wall_ms'] for x in runs) / 1000)
                peaks = [x.get('peak_working_set') or x['linux_vmhwm'] for x in runs]
                peak = '%.1f MiB' % (max(peaks) / MIB)
            lines.append('| %s (%.0f MiB) | %s | %s | %s | %s | %s | %.1f s | %.0f MiB |' % (
                key, size / MIB, label, '{:,}'.format(made['size']),
                '%.2f' % (made['size'] / seven) if seven else '-', wall, peak,
                made['build_seconds'], made['build_peak'] / MIB))
    lines += ['', 'Notes.', '']
    for key, what, files, size in r['payloads']:
        lines.append('- %s: %s, %s bytes.' % (key, what, '{:,}'.format(size)))
    lines += ['- Our installers and the NSIS ones hold the payload and the memory probe; the '
              '7-Zip figure is the archive alone (its self-extractor would add its stub).',
              '- Builders: wall time and peak resident size of the builder process (GNU time), '
              'one build each.', '']
    return '\n'.join(lines)


def main():
    parser = argparse.ArgumentParser(description=__doc__)
    parser.add_argument('--build', default='build')
    parser.add_argument('--runs', type=int,
                        default=int(os.environ.get('BENCH_COMPRESS_RUNS', '3')))
    parser.add_argument('--results', help='folder for compress.md and compress.json '
                        '(default: bench/results)')
    args = parser.parse_args()
    build = os.path.abspath(os.path.join(ROOT, args.build))
    CompressBench(build, args.runs,
                  os.path.abspath(args.results) if args.results else DEFAULT_RESULTS).run()
    return 0


if __name__ == '__main__':
    sys.exit(main())
