"""Names in any script under Wine. A program runs with a UTF-8 locale (or
Wine cannot even open a path that holds Cyrillic), and the locale sets the
system's ANSI code page: C.UTF-8 gives the Western one (1252), ru_RU.UTF-8
the Cyrillic one (1251). Each system gets folders whose names its code page
cannot hold."""
import os
import subprocess

# (locale, ANSI code page, folders outside that code page) of the system a
# test names in its own name.
SYSTEMS = {
    'western': ('C.UTF-8', 1252, 'Дмитрий/Загрузки'),
    'cyrillic': ('ru_RU.UTF-8', 1251, 'Jürgen/Été'),
}


def locale_exists(name):
    """Whether this machine has the locale generated (Debian's `locales`)."""
    wanted = name.lower().replace('-', '')
    listed = subprocess.run(['locale', '-a'], capture_output=True, text=True).stdout.split()
    return any(entry.lower().replace('-', '') == wanted for entry in listed)


def use_locale(name):
    """Windows programs started from here on run under `name` (the helpers
    copy this process's environment)."""
    for variable in ('LC_ALL', 'LC_CTYPE', 'LC_MESSAGES'):
        os.environ.pop(variable, None)
    os.environ['LANG'] = name


def system_of(test):
    """The system of a test named "test_<system>_system...": its locale is
    used from here on; a test whose locale this machine lacks is skipped."""
    system = SYSTEMS[test._testMethodName.split('_')[1]]
    if not locale_exists(system[0]):
        test.skipTest('no %s locale here' % system[0])
    use_locale(system[0])
    return system
