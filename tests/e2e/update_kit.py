"""The update agent installed as a publisher ships it: an installer built
with CreateAgent installs the sample application, its agent and the
".original"; later versions are published with zelkor-pack beside their
descriptor on a test server of ours."""
import os
import shutil
import sys
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import installer_kit as kit  # noqa: E402
import agent_kit as agents  # noqa: E402
from agent_kit import log_texts  # noqa: E402
from http_server import TestServer  # noqa: E402

AGENT = 'EdAgent.exe'
APP = 'Editor.exe'
TOKEN = 'publisher-token'
TEST_MODE_KEY = agents.TEST_MODE_KEY
TEXTS = ['s11=Update PROG_NAME?', 's13= Then install.', 's14=Install PROG_NAME now?',
         's16=PROG_NAME is up to date.', 's17= Restart it?', 's21=Nothing new.',
         's22=Look for updates of PROG_NAME?', 's15=Please close PROG_NAME.']


fields = kit.record_fields


log_texts = agents.log_texts
subprocess_reg = agents.reg


class UpdateScenario(unittest.TestCase):
    """An application folder, a test server for the publications and a
    desktop of the scenario's own (`scenario`); v1 installed by an installer
    with CreateAgent, later versions published beside their descriptor."""
    scenario = None
    # The application folder inside the work folder ("/" between levels).
    app_folder = 'app'

    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop(cls.scenario)
        cls.desktop.host(AGENT, 'X_' + AGENT, APP)

    def setUp(self):
        self.folder = z.work_dir(self.scenario + '_' + self._testMethodName)
        self.app = os.path.join(self.folder, *self.app_folder.split('/'))
        self.served = os.path.join(self.folder, 'served', 'upd')
        os.makedirs(self.app)
        os.makedirs(self.served)
        self.server = TestServer(os.path.dirname(self.served),
                                 z.work_dir(self.scenario + '_server_' + self._testMethodName))
        self.record = os.path.join(self.folder, 'engine.txt')
        self.app_record = os.path.join(self.folder, 'app.txt')
        self.log = os.path.join(self.app, 'X_EdAgent.log')
        self.processes = []
        subprocess_reg('delete', TEST_MODE_KEY)
        agents.start_clean(self.desktop, AGENT)

    def tearDown(self):
        # After a hand-over the new plain agent waits 10 s before its copy:
        # stopped before that, the copy would start later and hold the agent's
        # class for the next scenario, whose own agent would then not start.
        if any('PerformAutoUpdate() - END    Result=TRUE' in t for t in log_texts(self.log)):
            z.wait_until(lambda: self.handed_over() and self.resident_runs(), 120, 0.5)
        agents.stop_resident(self.desktop, os.path.join(self.app, AGENT))
        for process in self.processes:
            process.kill()
        z.close_windows_of(APP)
        self.desktop.close('ZelkorSampleApp')
        self.server.stop()
        subprocess_reg('delete', TEST_MODE_KEY)

    # The publisher's side.

    def release(self, name, version, token=TOKEN, original=True, probe_interval='86400',
                data_bytes=0, options=()):
        """`data_bytes`: a file of that many bytes that do not compress
        comes along, for an extraction that takes its time; `options` go to
        the build."""
        payload = os.path.join(self.folder, 'payload-%d' % version)
        os.makedirs(payload)
        shutil.copy(z.testkit('sample_app'), os.path.join(payload, APP))
        if data_bytes:
            with open(os.path.join(payload, 'data.bin'), 'wb') as f:
                f.write(os.urandom(data_bytes))
        if original:
            z.pack('original', '--out', os.path.join(payload, 'Editor.original'),
                   '--version', str(version), '--program-name', 'Editor',
                   '--target-dir', z.win_path(self.app), '--probe-interval', probe_interval,
                   *[a for t in TEXTS for a in ('--text', t)])
        out = os.path.join(self.folder, name)
        kit.build_installer(out, payload, '--create-agent', '--agent-name', AGENT,
                            '--info-file', 'Editor.info', '--update-base-url',
                            self.server.url('upd'), '--agent-token-text', token, '--agent-log',
                            '--unsigned', *options, tail='/InstallTo=' + z.win_path(self.app))
        return out

    def publish(self, installer, *options, version=2):
        served = os.path.join(self.served, os.path.basename(installer))
        shutil.copy(installer, served)
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version',
               str(version), '--base-url', self.server.url('upd'), '--installer', served,
               '--program-name', 'Editor', '--running-process', '<InstallDir>' + APP,
               *options)

    # The user's side.

    def install_v1(self, **release_options):
        setup = self.release('Setup1.exe', 1, **release_options)
        env = kit.engine_env(self.record, complete=1)
        self.assertEqual(z.run(setup, '/hide', env=env, timeout=120), 0)
        for name in (AGENT, APP, 'Editor.original'):
            self.assertTrue(os.path.exists(os.path.join(self.app, name)), name)

    def start_app(self):
        process = z.start(os.path.join(self.app, APP), '/record=' + z.win_path(self.app_record))
        self.processes.append(process)
        self.assertTrue(z.wait_until(lambda: 'ready' in fields(self.app_record), 60))
        return process

    def start_agent(self, *switches, env=None):
        environment = kit.engine_env(self.record, complete=1)
        environment.update(env or {})
        self.assertEqual(z.run(os.path.join(self.app, AGENT), *switches, env=environment,
                               timeout=60), 0)
        self.assertTrue(z.wait_until(self.resident_runs, 30), 'no resident copy')

    def handed_over(self):
        """Whether a copy was made after the last update that succeeded."""
        texts = log_texts(self.log)
        last = max(i for i, t in enumerate(texts) if 'PerformAutoUpdate() - END    Result=TRUE' in t)
        return any('Create X_ File' in t for t in texts[last:])

    def resident_runs(self):
        return self.desktop.exists(agents.copy_class(AGENT))

    def answer(self, expected_text, caption):
        shown = self.desktop.wait_for_box(timeout=90)
        self.assertIn(expected_text, shown['text'] or '')
        self.assertTrue(self.desktop.press(gui.BOX, caption))
        z.wait_until(lambda: not self.desktop.exists(gui.BOX), 20)
        return shown

    def installed(self):
        return fields(os.path.join(self.app, 'Editor.original'))

    def logged(self, text, timeout=60):
        return z.wait_until(lambda: any(text in t for t in log_texts(self.log)), timeout, 0.2)

    def update_results(self):
        """The result ("TRUE" or "FALSE") of every update that has ended."""
        return [t.split('Result=', 1)[1] for t in log_texts(self.log)
                if 'PerformAutoUpdate() - END' in t]

    def wait_for_update_results(self, count, timeout=90):
        self.assertTrue(z.wait_until(lambda: len(self.update_results()) >= count, timeout, 0.2),
                        'updates ended: %s' % self.update_results())
        return self.update_results()

    def engine_runs(self):
        """The command lines the sample engine recorded."""
        return [v for k, v in kit.read_record(self.record) if k == 'commandline']

    def copies_of(self, installer):
        """Files of the application folder that hold this installer's bytes."""
        with open(installer, 'rb') as f:
            data = f.read()
        found = []
        for name in os.listdir(self.app):
            path = os.path.join(self.app, name)
            if os.path.isfile(path) and os.path.getsize(path) == len(data):
                with open(path, 'rb') as f:
                    if f.read() == data:
                        found.append(name)
        return found
