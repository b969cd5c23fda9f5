"""Which Windows build the scenarios, the Windows-side tests, the demo and the
bench run: the shipped i686 build under 32-bit Wine where that runs here,
else its x86_64 twin under wine64. One probe decides, in the Wine session's
prefix, when the session starts; the session file keeps the answer."""
import os
import struct
import subprocess

WINE32 = '/usr/lib/wine/wine'
WINE64 = '/usr/lib/wine/wine64' if os.path.exists('/usr/lib/wine/wine64') else 'wine64'
# The 64-bit server serves 32-bit and 64-bit programs in one prefix.
WINESERVER = ('/usr/lib/wine/wineserver64' if os.path.exists('/usr/lib/wine/wineserver64')
              else 'wineserver')
# Set (to anything but 0) to run as a machine without 32-bit Wine would.
PRETEND_NO_WINE32 = 'ZELKOR_PRETEND_NO_WINE32'
# What the probe program exits with: the width of its pointers in bits.
PROBE_EXIT_32 = 32

MACHINES = {0x14C: 'i386', 0x8664: 'x86-64'}


class Tier:
    def __init__(self, name, wine, build, fallback_reason=''):
        self.name = name
        self.wine = wine
        self.build = build
        self.fallback_reason = fallback_reason

    @property
    def stub(self):
        return os.path.join(self.build, 'Stub.exe')

    def as_dict(self):
        return {'name': self.name, 'wine': self.wine, 'build': self.build,
                'fallback_reason': self.fallback_reason}


def folders(build):
    """The i686 and the x86_64 Windows build folders."""
    return (os.environ.get('ZELKOR_PRODUCT_BUILD', os.path.join(build, 'win')),
            os.environ.get('ZELKOR_WIN64_BUILD', os.path.join(build, 'win64')))


def i686(build, reason=''):
    return Tier('i686', WINE32, folders(build)[0], reason)


def x86_64(build, reason=''):
    return Tier('x86_64', WINE64, folders(build)[1], reason)


def from_dict(data):
    return Tier(data['name'], data['wine'], data['build'], data.get('fallback_reason', ''))


def pe_machine(path):
    """The PE machine of an image, as "i386 (0x14c)"."""
    try:
        with open(path, 'rb') as f:
            head = f.read(4096)
        offset = struct.unpack_from('<I', head, 0x3C)[0]
        if head[offset:offset + 4] != b'PE\0\0':
            return 'not a PE image'
        machine = struct.unpack_from('<H', head, offset + 4)[0]
    except (OSError, struct.error):
        return 'unreadable'
    return '%s (0x%x)' % (MACHINES.get(machine, 'unknown'), machine)


def probe_32bit(build, env):
    """Whether 32-bit Wine runs the i686 test kit here; returns '' when it
    does, else why not."""
    if os.environ.get(PRETEND_NO_WINE32, '0') not in ('', '0'):
        return '%s is set' % PRETEND_NO_WINE32
    if not os.path.exists(WINE32):
        return 'no 32-bit loader %s (package wine32:i386)' % WINE32
    probe = os.path.join(folders(build)[0], 'tools', 'testkit', 'tier_probe.exe')
    if not os.path.exists(probe):
        return 'no i686 test kit (%s)' % probe
    try:
        status = subprocess.run([WINE32, probe], env=env, stdin=subprocess.DEVNULL,
                                stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL,
                                timeout=120).returncode
    except (OSError, subprocess.TimeoutExpired) as error:
        return '%s cannot run it: %s' % (WINE32, error)
    if status != PROBE_EXIT_32:
        return 'the i686 probe under %s exited with %d' % (WINE32, status)
    return ''


def choose(build, env):
    """The i686 tier where 32-bit Wine runs the probe, else the x86_64 one."""
    reason = probe_32bit(build, env)
    return x86_64(build, reason) if reason else i686(build)


def describe(tier, root=None):
    """One line: which image runs, and why when it is the fallback."""
    stub = os.path.relpath(tier.stub, root) if root else tier.stub
    line = 'Windows programs run as %s: %s, PE machine %s, under %s' % (
        tier.name, stub, pe_machine(tier.stub), tier.wine)
    if tier.fallback_reason:
        line += ' (fallback: 32-bit Wine does not run here: %s)' % tier.fallback_reason
    return line


def note_path(session_file):
    """Where a session leaves its tier line, kept after the session stops."""
    return os.path.splitext(session_file)[0] + '-tier.txt'


if __name__ == '__main__':
    # "show NOTE": CTest prints the tier line after the tests that ran.
    import sys
    if len(sys.argv) == 3 and sys.argv[1] == 'show' and os.path.exists(sys.argv[2]):
        with open(sys.argv[2]) as f:
            print(f.read().rstrip())
