"""Ending the resident update agent between scenarios. A plain agent does
not copy itself while a copy of the same name is resident anywhere in the
prefix, so one scenario's leftover would silently stand in for the next
scenario's agent; on a loaded machine a hand-over or a stop can outlast a
test's patience."""
import os
import re
import shutil
import subprocess
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import installer_kit as kit  # noqa: E402
from http_server import TestServer  # noqa: E402

# Where the agent's test mode is switched on.
TEST_MODE_KEY = r'HKCU\Software\Morvelin\Zelkor\AutoUpdate'
# The window class of the agent's inform dialog.
INFORM_DIALOG = 'ZRichEditBox'


def reg(*args):
    """`wine reg` with these arguments, forced, quiet."""
    subprocess.run([z.WINE, 'reg', *args, '/f'], env=z.wine_env(), stdout=subprocess.DEVNULL,
                   stderr=subprocess.DEVNULL)


# A line of the agent's log (the form of the run's log): the local time
# with milliseconds, then a trace line, or a step of the agent: the process
# id, the prefix ("   ", " X " for the resident copy) and the step.
LOG_TIME = r'\d{4}-\d\d-\d\d \d\d:\d\d:\d\d\.\d{3} '
LOG_STEP = re.compile(r'^' + LOG_TIME + r'(\d+)(   | X )(.*)$')


def log_steps(path):
    """(process id, prefix, text) of each step line of an agent's log."""
    if not os.path.exists(path):
        return []
    with open(path, 'rb') as f:
        lines = f.read().decode('utf-8', 'replace').split('\r\n')
    return [m.groups() for m in map(LOG_STEP.match, lines) if m]


def log_texts(path):
    """The texts of an agent log's step lines, after the time, the process
    id and the prefix."""
    return [text for _, _, text in log_steps(path)]


def set_up_plain_agent(test, scenario, agent_name, *signing, agent_folder=None):
    """Gives `test` a work folder with a plain agent built by zelkor-pack
    (`agent`, its copy's path `copy`) and a test server (`server`) serving
    `served`, where the agent looks for "Editor.info". `signing`: the key
    options (default: an unsigned agent). `agent_folder`: the agent lies in
    this folder below the work folder ("/" between levels), not in it."""
    test.folder = z.work_dir(scenario + '_' + test._testMethodName)
    test.served = os.path.join(test.folder, 'served', 'upd')
    os.makedirs(test.served)
    test.server = TestServer(os.path.dirname(test.served),
                             z.work_dir(scenario + '_server_' + test._testMethodName))
    home = os.path.join(test.folder, *(agent_folder.split('/') if agent_folder else ()))
    os.makedirs(home, exist_ok=True)
    test.agent = os.path.join(home, agent_name)
    test.copy = os.path.join(home, 'X_' + agent_name)
    z.pack('build', '--stub', z.STUB, '--out', test.agent, '--auto-update-prog', '--agent-name',
           agent_name, '--info-file', 'Editor.info', '--update-base-url',
           test.server.url('upd'), '--agent-token-text', 'publisher', '--agent-log',
           *(signing or ('--unsigned',)))


def copy_class(agent_name):
    return '.AutoUpdate.X_' + os.path.splitext(agent_name)[0]


def end_by_force(desktop, agent_name):
    """Ends every plain agent and resident copy of that name; True when no
    resident window is left."""
    for image in (agent_name, 'X_' + agent_name):
        subprocess.run([z.WINE, 'taskkill', '/F', '/IM', image], env=z.wine_env(),
                       stdin=subprocess.DEVNULL, stdout=subprocess.DEVNULL,
                       stderr=subprocess.DEVNULL)
    return z.wait_until(lambda: not desktop.exists(copy_class(agent_name)), 30, 0.5)


def stop_resident(desktop, agent):
    """Stops the copy beside `agent` as a user would ("/STOP=0"); whatever
    still runs after that is ended by force, and said so."""
    name = os.path.basename(agent)
    copy = os.path.join(os.path.dirname(agent), 'X_' + name)
    for _ in range(6):
        if not os.path.exists(copy):
            break
        z.run(agent, '/STOP=0')
        if z.wait_until(lambda: not os.path.exists(copy), 10, 0.5):
            break
    if os.path.exists(copy) or desktop.exists(copy_class(name)):
        sys.stderr.write('a resident %s did not stop: ended by force\n' % name)
        assert end_by_force(desktop, name), 'a resident agent survived taskkill /F'


def start_clean(desktop, agent_name):
    """Before a scenario: no agent of that name left by an earlier one."""
    if desktop.exists(copy_class(agent_name)):
        sys.stderr.write('a resident %s was left running: ended by force\n' % agent_name)
        assert end_by_force(desktop, agent_name), 'a resident agent survived taskkill /F'


class InformScenario(unittest.TestCase):
    """A plain agent of its own (`agent_name`) on a desktop of its own
    (`scenario`), installed version 1 with no probes by schedule, and inform
    pages published with the publisher's token."""
    scenario = None
    agent_name = None

    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop(cls.scenario)
        cls.desktop.host(cls.agent_name, 'X_' + cls.agent_name)

    def setUp(self):
        set_up_plain_agent(self, self.scenario, self.agent_name)
        self.original = os.path.join(self.folder, 'Editor.original')
        z.pack('original', '--out', self.original, '--version', '1', '--probe-interval', '-1')
        self.log = os.path.join(self.folder,
                                'X_' + os.path.splitext(self.agent_name)[0] + '.log')
        start_clean(self.desktop, self.agent_name)

    def tearDown(self):
        stop_resident(self.desktop, self.agent)
        self.server.stop()

    def publish_page(self, version, page, name='News.txt', **server_options):
        """Page `version` (also its stamp), served as `name`."""
        page_file = os.path.join(self.folder, 'page-%d.txt' % version)
        z.pack('token-file', '--token', 'publisher', '--out', page_file, '--page-text', page)
        shutil.copy(page_file, os.path.join(self.served, name))
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version',
               str(version), '--stamp', str(version), '--base-url', self.server.url('upd'),
               '--inform-name', name, '--inform-size', str(os.path.getsize(page_file)))
        if server_options:
            self.server.configure('/upd/' + name, **server_options)

    def version(self):
        return kit.record_fields(self.original).get('VersionOriginal')

    def inform_results(self):
        """The result ("TRUE" or "FALSE") of every page step that has ended."""
        return [t.rsplit(' ', 1)[1] for t in log_texts(self.log)
                if 'PerformAutoInform() - END' in t]


def fake_browser(folder):
    """Makes Wine's browser a script of ours that notes each address it is
    given in `folder`/opened.txt (returned): how a scenario sees that a web
    address was opened, without a browser."""
    marker = os.path.join(folder, 'opened.txt')
    script = os.path.join(folder, 'browser.sh')
    with open(script, 'w') as f:
        f.write('#!/bin/sh\necho "$1" >> "%s"\n' % marker)
    os.chmod(script, 0o755)
    gui.wine_reg_add(r'HKCU\Software\Wine\WineBrowser', 'Browsers', script)
    return marker
