"""The Markdown table of a benchmark run, from the figures bench.py gathers."""

MIB = 1 << 20


def seconds(ms):
    return '%.2f s' % (ms / 1000.0)


def mib(size):
    return '%.1f MiB' % (size / MIB)


def count(size):
    return '{:,}'.format(size)


def ratio(value):
    return '%.2f' % value if value is not None else 'n/a'


def optional(value, show):
    return show(value) if value is not None else 'not run (see notes)'


def gap_rows(r):
    """The ladder from the limit to the stub, step by step."""
    s = r['summary']
    rows = []
    previous = None
    for name, what, ms, best in s['ladder_ms']:
        step = '' if previous is None else '%+.0f ms' % (best - previous)
        rows.append('| %s | %s | %s | %s | %s |' % (
            'limit' if previous is None else '+ ' + name, what, seconds(ms), seconds(best), step))
        previous = best
    best = s['ours_extract_best_ms']
    rows.append('| our stub | the extraction phase (`UnCompressTime`) | %s | %s | %+.0f ms |'
                % (seconds(s['ours_extract_ms']), seconds(best), best - previous))
    return rows


def tier_line(r):
    """Which images ran, and why when it is the fallback."""
    t = r['tier']
    line = ('Ours ran as %s (%s, PE machine %s), the peer on NSIS\'s %s stub, both under %s.'
            % (t['name'], t['stub'], t['machine'], t['peer_stub'], t['wine']))
    if t['fallback_reason']:
        line += (' This is the fallback to the x86_64 twin: 32-bit Wine does not run here (%s).'
                 % t['fallback_reason'])
    return line


def against_peer_rows(r):
    """Our extraction phase and our whole run beside the peer's whole run."""
    s = r['summary']
    peer = s['peer_wall_ms']

    def row(what, ours, bold=False):
        over = ratio(ours / peer) if peer else 'n/a'
        return '| %s | %s | %s | %s |' % (what, seconds(ours), optional(peer, seconds),
                                          '**%s**' % over if bold else over)
    return [
        row('Our extraction phase (`UnCompressTime`)', s['ours_extract_ms'], bold=True),
        row('Our whole run, `/hide` (process start to exit)', s['ours_wall_ms'], bold=True),
    ]


def download_rows(r):
    """The downloads, ours beside curl's, per line; then the whole runs
    beside the local run of the same installer."""
    d = r['summary']['downloads']
    rate = r['downloads']['line_rate'] / 1e6

    def cell(f):
        return '%.1f MB/s (%s)' % (f['rate_mb_s'], seconds(f['seconds'] * 1000))

    def both(value):
        return '| %s | %s |' % (value(d['loopback']), value(d['line']))

    def sent(f):
        return ' + '.join('%s%s' % (count(n), '' if not where else ' (%s)' % where)
                          for where, n in f['sent'])
    rows = []
    for who, what in (('web', 'Web installer (ours), its window shown'),
                      ('web_hidden', 'Web installer (ours), `/hide`'),
                      ('agent', 'Update agent (ours), the resident copy'),
                      ('curl', '`curl %s`, the same server' % r['downloads']['curl'])):
        rows.append('| %s %s' % (what, both(lambda x: cell(x[who]))))
    for who, what in (('web', 'web installer'), ('agent', 'agent')):
        rows.append('| Ours / curl, %s %s' % (what, both(lambda x: ratio(x[who]['over_curl']))))
    for who, what in (('web', 'web installer'), ('agent', 'agent')):
        rows.append('| **Ours / the line\'s %g MB/s, %s** | | **%s** |'
                    % (rate, what, ratio(d['line'][who]['over_line'])))
    for who, what in (('web', 'web installer'), ('agent', 'agent')):
        rows.append('| Bytes sent by the server per request, %s %s' % (
            what, both(lambda x: sent(x[who]))))
    rows += [
        '| Local run of the same full installer, `/hide` (process start to exit) %s'
        % both(lambda x: seconds(x['local_seconds'] * 1000)),
        '| **Web install, whole, `/hide`** (process start to exit) %s'
        % both(lambda x: '**%s**' % seconds(x['web_hidden']['whole_seconds'] * 1000)),
        '| Web install, whole, shown (its 0.3 s pause after the full bar included) %s'
        % both(lambda x: seconds(x['web']['whole_seconds'] * 1000)),
        '| **Agent update: first request for the installer to the installer\'s run** %s'
        % both(lambda x: '**%s**' % seconds(x['agent']['to_run_seconds'] * 1000)),
        '| Target: the local run + the transfer at 1.05 x the line\'s rate + 0.3 s %s'
        % both(lambda x: seconds(x['budget_seconds'] * 1000)),
    ]
    return rows


def markdown(r):
    s = r['summary']
    sizes = r['sizes']
    machine = r['machine']
    payload = r['payload']
    fixed = s['ours_fixed_waits_ms']
    t = r['tier']
    lines = [
        '# Zelkor benchmark',
        '',
        '%s; %s, %d cores, %.0f GiB; %s; Linux %s; commit %s; load average %s before, %s after.'
        % (machine['date'], machine['cpu'], machine['cores'], machine['memory_gib'],
           machine['wine'], machine['kernel'], machine['commit'],
           ' '.join('%.1f' % x for x in machine['load_average_before']),
           ' '.join('%.1f' % x for x in machine['load_average'])),
        '',
        'Payload: seed %d, %s files, %s bytes (%s)%s, %d file blocks in our package. '
        'Medians of %d runs.'
        % (payload['seed'], count(payload['files']), count(payload['bytes']),
           mib(payload['bytes']),
           '' if payload.get('scale', 1.0) == 1.0 else
           ', reduced by %g for a quick check' % payload['scale'],
           r['blocks'], r['runs_per_figure']),
        '',
        tier_line(r),
        '',
        '| Against the peer | Ours | Peer\'s whole silent run, `/S` | Ours / peer |',
        '|---|---|---|---|',
    ] + against_peer_rows(r) + [
        '',
        '| Download of a %s-byte installer (median rate, time) | Loopback server | '
        'Server limited to %g MB/s |' % (count(r['downloads']['size']),
                                         r['downloads']['line_rate'] / 1e6),
        '|---|---|---|',
    ] + download_rows(r) + [
        '',
        '| Time | Median |',
        '|---|---|',
        '| Our whole run, `/hide` (wall, from process start to exit) | %s |'
        % seconds(s['ours_wall_ms']),
        '| &nbsp;&nbsp;of which fixed waits | %s (%.0f %%); waits that remain: %s |'
        % (seconds(fixed), 100.0 * s['ours_fixed_waits_share'], r['remaining_waits']),
        '| &nbsp;&nbsp;of which the extraction phase (`UnCompressTime`) | %s |'
        % seconds(s['ours_extract_ms']),
        '| &nbsp;&nbsp;of which the rest (process start, checks, run entry, removal of the '
        'setup folder) | %s |' % seconds(s['ours_other_ms']),
        '| Our shown run: process start to the progress window visible and painted | **%s** |'
        % seconds(s['ours_shown_window_ms']),
        '| Our shown run, whole (the full bar\'s 1.5 s of pauses included) | %s |'
        % seconds(s['ours_shown_wall_ms']),
        '| Peer\'s silent run, `/S` (wall; %s, zlib, %s stub) | %s |'
        % (r.get('peer_version', 'NSIS'), t['peer_stub'], optional(s['peer_wall_ms'], seconds)),
        '| Limit: bare inflate-and-write of our blocks, under Wine | %s |'
        % seconds(s['limit_wine_ms']),
        '| Limit, same program native on Linux | %s |' % seconds(s['limit_native_ms']),
        '| Limit with every file operation on a second thread, under Wine (the stub\'s way: '
        'it inflates while a second thread writes) | %s (%.2f of the limit) |'
        % (optional(s.get('limit_overlap_ms'), seconds),
           s['limit_overlap_ms'] / s['limit_wine_ms'] if s.get('limit_overlap_ms') else 0),
        '| Wine process start (empty program) | %s |' % seconds(r['wine_process_start_ms']),
        '| **Our extraction phase / limit under Wine** | **%.2f** |' % s['extract_over_limit'],
        '| Wine\'s own cost: limit under Wine / native | %.2f |'
        % s['wine_cost_limit_wine_over_native'],
        '',
        '| Memory | Peak |',
        '|---|---|',
        '| Stub working set, this payload (%s files in blocks of at most 4 MiB) | %s |'
        % (count(payload['files']), mib(s['peak_working_set'])),
        '| Stub working set, a package of the probe alone (the stub\'s floor) | %s |'
        % mib(s['peak_working_set_baseline']),
        '| Stub working set, one %s file in a single block | %s |'
        % (mib(r['memory']['one_block_size']), mib(s['peak_working_set_one_block'])),
        '| Peer, resident peak seen from Linux (VmHWM) | %s |'
        % optional(s['peer_linux_vmhwm'], mib),
        '| Stub, resident peak seen from Linux (VmHWM), this payload | %s |'
        % mib(s['ours_linux_vmhwm']),
        '',
        '| Size (bytes) | Ours | Peer |',
        '|---|---|---|',
        '| Stub, stripped, i686 (shipped) | %s | %s (zlib-x86-ansi), %s (zlib-x86-unicode) |'
        % (count(sizes['ours_stub_i686']['stripped']),
           count(sizes['peer_stub_zlib-x86-ansi']['stripped']),
           count(sizes['peer_stub_zlib-x86-unicode']['stripped'])),
        '| Stub, stripped, x86_64 (the twin) | %s | %s (zlib-amd64-unicode) |'
        % (count(sizes['ours_stub_x86_64']['stripped']),
           count(sizes['peer_stub_zlib-amd64-unicode']['stripped'])),
        '| Package of this payload (installer minus stub) | %s | %s |'
        % (count(sizes['ours_package']), optional(sizes.get('peer_package'), count)),
        '| Installer | %s | %s |' % (count(sizes['ours_installer']),
                                      optional(sizes.get('peer_installer'), count)),
        '',
        '| From the limit to our stub (under Wine) | What is added | Median | Best | Step (best) |',
        '|---|---|---|---|---|',
    ] + gap_rows(r) + ['', NOTES.strip(), '']
    if r.get('peer_error'):
        lines += ['The peer could not be built or run on this machine: %s. Our extraction '
                  'is compared with the limit alone.' % r['peer_error'], '']
    return '\n'.join(lines)


NOTES = """
Notes.
- A hidden run has no fixed waits: its first tick comes at once, it takes no
  pacing pauses, and it waits for the run entry on its process handle (the
  run entry here is the probe, which ends at once) and for a dialog of the
  engine class only while one exists. A shown run keeps 500 ms at the end of
  ExtractPackage, so that the full bar is seen, and up to 500 ms for the
  engine's last dialog to appear.
- The shown run is timed from the start of its process to the moment a
  helper, polling every 5 ms, finds the window visible and its thread taking
  messages again: the stub paints the window and its bars as it shows it,
  before it goes on. It includes Wine's process start.
- The peer's figure is its whole silent run, process start and its own CRC
  check of the installer included; ours is the traced extraction phase only.
  Both extract the same files (the payload and the probe) with time stamps.
- The limit reads the same blocks of our package, inflates them with the same
  zlib and writes the same files, with nothing else. The ladder adds the
  stub's own ways one at a time; its steps are taken between best runs (the
  load of others only adds), and a step within the noise of a shared machine
  can still come out negative. The last step is what the stub does besides:
  per-block bookkeeping in strings, a seek and a 4-byte read per block
  length, the trace (a few tens of milliseconds when timed inside the stub),
  less what its second thread takes off the inflation (the file work), so it
  comes out negative.
- The limit with every file operation on a second thread (limit_inflate's
  `overlap`) is the stub's way: it creates, writes and closes its files on a
  second thread beside the inflation rather than in turn with it. The ladder
  keeps the one-thread steps, so that each step's cost stays visible.
- Memory: the probe packed as run entry reads the stub's counters
  (GetProcessMemoryInfo of its parent) while the stub waits for it. Extraction
  holds at most one read piece, one inflate window, one 1 MiB write buffer and
  2 MiB waiting for the writer thread, so the peak does not follow the file or
  the block size.
- Sizes: the peer's stubs are those of Debian's nsis package; the package is
  the installer less its stub (for the peer, less the stub it was built with).
- Downloads: the test kit's HTTP server on 127.0.0.1 serves a full installer
  of 50 MB that does not compress (its payload random bytes, the probe as run
  entry), as it is and limited to 10 MB/s (MB = 1,000,000 bytes). A download
  is timed from its first request's arrival at the server to the file
  standing under its own name: ours renames its partial file after the last
  byte, curl has closed its file when it ends. The server counts the bytes
  it sent per request, and the bench fails when a download fetched the
  installer more than once. The web installer runs shown, as a
  double-click starts it, and hidden (`/hide`); the agent is the resident
  copy of a plain agent taking the published update on its first probe,
  timed to the installer's run (it is ended then). Ours reads while the
  window is answered between reads, with reads of 10 to 256 KiB, each about
  a tenth of a second at most; a shown web install pauses 0.3 s on the full
  bar, a hidden one not at all.
- The machine is shared with other builds and tests: every figure moves
  with their load (the load average above), the downloads on loopback most,
  as the server, curl or the stub and Wine share two cores.
- Where 32-bit Wine runs, ours is the shipped i686 stub, the peer is built on
  NSIS's x86 zlib stub (zlib-x86-unicode), and the limit and the probe are
  i686 programs too; elsewhere all of them are x86_64 (the peer on
  zlib-amd64-unicode) under wine64.
"""
