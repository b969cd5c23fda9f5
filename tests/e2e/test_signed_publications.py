#!/usr/bin/env python3
"""Signed publications under Wine. An agent built with the publisher's key
takes an update only when its descriptor verifies against that key, is newer
than the last one it acted on, has not expired, and names the SHA-256 of the
installer it downloads: the whole update story, a key rotation (an update
signed with the old key whose installer carries the new one), and a table of
what an attacker on the path can serve, each refused with nothing run,
nothing deleted and the installed version unchanged. The inform page opens
only web addresses, only on a click, and shows its page as plain text. A
signed web installer runs only the full installer whose SHA-256 it pins.
The keys are made here; a publisher's key held in a token is a SoftHSM
token made here too."""
import hashlib
import os
import re
import shutil
import subprocess
import sys
import time
import unittest

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402
import zelkor_gui as gui  # noqa: E402
import installer_kit as kit  # noqa: E402
import agent_kit as agents  # noqa: E402
import update_kit  # noqa: E402
from http_server import TestServer  # noqa: E402

AGENT = update_kit.AGENT
APP = update_kit.APP
TOKEN = update_kit.TOKEN
DIGEST = 'Publication refused: wrong SHA-256'
OTHER_KEY = 'Publication refused: bad signature'
NO_SIGNATURE = 'Publication refused: no signature'
ROLLBACK = 'Publication refused: older than the last one taken'
EXPIRED = 'Publication refused: expired'
KEY_DROPPED = 'Publication refused: its agent would carry no key'
OTHER_PRODUCT = 'Publication refused: for another product'

fields = kit.record_fields
# Debian's softhsm2: a PKCS#11 token in files, for a key that signs from a token.
SOFTHSM = '/usr/lib/softhsm/libsofthsm2.so'


def make_keys(folder, *names):
    """{name: (private key, public key, fingerprint)}, made now."""
    keys = {}
    for name in names:
        base = os.path.join(folder, name)
        out = z.pack('keygen', '--out', base)
        keys[name] = (base + '.key', base + '.pub', re.search(r'Key: (\w+)', out).group(1))
    return keys


log_texts = agents.log_texts


def sign_by_hand(info, private_key, published, sequence):
    """Signs `info` for the scenario's product in the documented form
    without the builder, which refuses what the scenario needs signed."""
    with open(info, 'rb') as f:
        text = f.read()
    with open(published, 'rb') as f:
        sha = hashlib.sha256(f.read()).hexdigest().upper()
    if not text.endswith(b'\n'):
        text += b'\r\n'
    text += b'[Product]\r\nAgent=%s\r\nDescriptor=Editor.info\r\n' % AGENT.encode()
    text += (b'[Publication]\r\nSHA256=%s\r\nSequence=%018d\r\nExpires=%018d\r\n'
             % (sha.encode(), sequence, int(time.time()) + 30 * 86400))
    signature = subprocess.run(['openssl', 'dgst', '-sha256', '-sign', private_key],
                               input=text, stdout=subprocess.PIPE, check=True).stdout
    with open(info, 'wb') as f:
        f.write(text + b'[Signature]\r\nRSA-SHA256=' + signature.hex().upper().encode() +
                b'\r\n')


def digest(path):
    with open(path, 'rb') as f:
        return hashlib.sha256(f.read()).hexdigest()


class SignedUpdates(update_kit.UpdateScenario):
    scenario = 'signed_updates'

    @classmethod
    def setUpClass(cls):
        super().setUpClass()
        cls.keys = make_keys(z.work_dir('signed_updates_keys'), 'publisher', 'successor',
                             'intruder')

    # The publisher's side.

    def release(self, name, version, key='publisher', tail='', token=TOKEN, agent=AGENT):
        """An installer of `version` whose agent `agent` carries `key`
        (None: built unsigned)."""
        payload = os.path.join(self.folder, 'payload-' + name)
        os.makedirs(payload)
        shutil.copy(z.testkit('sample_app'), os.path.join(payload, APP))
        # Builds are reproducible: each version needs bytes of its own.
        with open(os.path.join(payload, 'Version.txt'), 'w') as f:
            f.write(str(version))
        if version == 1:
            z.pack('original', '--out', os.path.join(payload, 'Editor.original'),
                   '--version', '1', '--program-name', 'Editor', '--target-dir',
                   z.win_path(self.app), '--probe-interval', '86400')
        out = os.path.join(self.folder, name)
        signing = ('--sign-key', self.key_name(key)) if key else ('--unsigned',)
        kit.build_installer(out, payload, '--create-agent', '--agent-name', agent,
                            '--info-file', 'Editor.info', '--update-base-url',
                            self.server.url('upd'), '--agent-token-text', token, '--agent-log',
                            *signing, tail=('/InstallTo=' + z.win_path(self.app) + tail))
        return out

    def key_name(self, key):
        """A key made by keygen by its name, or a key named as given (a URI)."""
        return self.keys[key][0] if key in self.keys else key

    def publish(self, installer, version, sequence, key='publisher', stamp=None, served=None,
                *options, program='Editor'):
        """The descriptor of `installer`, signed with `key` (None: unsigned),
        served as Editor.info beside `served` (default: the installer's
        bytes under its own name)."""
        name = os.path.basename(installer)
        shutil.copy(served or installer, os.path.join(self.served, name))
        signing = (('--sign-key', self.key_name(key), '--sequence', str(sequence))
                   if key else ())
        if stamp is not None:
            options += ('--stamp', str(stamp))
        info = os.path.join(self.served, 'Editor.info')
        z.pack('info', '--out', info, '--version', str(version), '--base-url',
               self.server.url('upd'), '--installer', installer, '--program-name', program,
               *signing, *options)
        return info

    # The user's side.

    def install_v1(self, key='publisher'):
        setup = self.release('Setup1.exe', 1, key)
        env = kit.engine_env(self.record, complete=1)
        self.assertEqual(z.run(setup, '/hide', env=env, timeout=120), 0)
        for name in (AGENT, APP, 'Editor.original'):
            self.assertTrue(os.path.exists(os.path.join(self.app, name)), name)

    def count(self, text):
        return sum(text in t for t in log_texts(self.log))

    def probe(self, interactive=False):
        """Asks the resident agent to probe now; returns the log lines of
        that probe, to the end of any update it started."""
        before = len(log_texts(self.log))
        probes = self.count('GetOkToPerformAU = ')
        z.run(os.path.join(self.app, AGENT), '/TEST=2' if interactive else '/TEST=0')
        self.assertTrue(z.wait_until(lambda: self.count('GetOkToPerformAU = ') > probes, 120,
                                     0.2), 'no probe')
        new = log_texts(self.log)[before:]
        if any('GetOkToPerformAU = 6' in t for t in new):
            self.assertTrue(z.wait_until(lambda: any(
                'PerformAutoUpdate() - END' in t for t in log_texts(self.log)[before:]), 180,
                0.2))
        return log_texts(self.log)[before:]

    def app_files(self):
        """The application folder's files and their digests, less what the
        agent keeps up to date (its log, its descriptors and the last good
        copy of the installed one)."""
        kept = ('Editor.info', 'Editor.original', 'Editor.original.bak',
                os.path.basename(self.log))
        return {n: digest(os.path.join(self.app, n)) for n in os.listdir(self.app)
                if n not in kept}

    def inspect_key(self, path):
        return re.search(r'PublisherKey: (\w+)', z.pack('inspect', path)).group(1)

    # The scenarios.

    def test_signed_update_story_and_key_rotation(self):
        self.install_v1('publisher')
        # Version 2 hands the publisher's agents over to a successor key: its
        # descriptor is signed with the key the installed agent holds.
        setup2 = self.release('Setup2.exe', 2, 'successor')
        # The signature covers the text as written, in the agent's code page.
        descriptor = self.publish(setup2, 2, 10, 'publisher', program='\u00c9diteur')
        with open(descriptor, 'rb') as f:
            self.assertIn(b'ProgramName=\xc9diteur\r\n', f.read())
        self.start_agent()
        self.assertTrue(z.wait_until(lambda: self.count(
            'PerformAutoUpdate() - END    Result=TRUE') == 1, 180, 0.2))
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        self.assertEqual(self.installed()['PublicationSequence'], '10')
        info = z.win_path(os.path.join(self.app, 'Editor.info'))
        self.assertIn('/OriginalInfoFile="%s"' % info, self.engine_runs()[-1])
        self.assertFalse(os.path.exists(os.path.join(self.app, 'Setup2.exe')))
        self.assertEqual(self.inspect_key(os.path.join(self.app, AGENT)),
                         self.keys['successor'][2])
        # The new agent takes over and holds the new key.
        self.assertTrue(z.wait_until(lambda: self.count('Create X_ File') >= 2
                                     and self.resident_runs(), 120, 0.5))
        setup3 = self.release('Setup3.exe', 3, 'successor')
        self.publish(setup3, 3, 11, 'publisher', stamp=3)
        runs = len(self.engine_runs())
        self.assertTrue(any(OTHER_KEY in t for t in self.probe()))
        self.assertEqual(len(self.engine_runs()), runs)
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        self.publish(setup3, 3, 11, 'successor', stamp=4)
        lines = self.probe()
        self.assertTrue(any('PerformAutoUpdate() - END    Result=TRUE' in t for t in lines), lines)
        self.assertEqual(self.installed()['VersionOriginal'], '3')
        self.assertEqual(self.installed()['PublicationSequence'], '11')

    def publish_signed_elsewhere(self, installer, version, sequence, stamp):
        """The descriptor of `installer`, its digest signed by openssl pkeyutl
        with a key zelkor-pack never sees, the signature attached after."""
        name = os.path.basename(installer)
        shutil.copy(installer, os.path.join(self.served, name))
        info = os.path.join(self.served, 'Editor.info')
        digest_file = os.path.join(self.folder, 'Editor.sha256')
        signature = os.path.join(self.folder, 'Editor.sig')
        z.pack('info', '--out', info, '--version', str(version), '--base-url',
               self.server.url('upd'), '--installer', installer, '--program-name', 'Editor',
               '--stamp', str(stamp), '--sequence', str(sequence), '--digest-out', digest_file)
        subprocess.run(['openssl', 'pkeyutl', '-sign', '-inkey', self.keys['publisher'][0],
                        '-pkeyopt', 'digest:sha256', '-in', digest_file, '-out', signature],
                       check=True)
        z.pack('info', '--attach-signature', signature, '--key', self.keys['publisher'][1],
               '--out', info)

    def test_keys_held_elsewhere_or_behind_a_passphrase_sign_updates(self):
        self.install_v1('publisher')
        setup2 = self.release('Setup2.exe', 2, 'publisher')
        self.publish_signed_elsewhere(setup2, 2, 10, stamp=2)
        self.start_agent()
        self.assertTrue(z.wait_until(lambda: self.count(
            'PerformAutoUpdate() - END    Result=TRUE') == 1, 180, 0.2))
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        self.assertTrue(z.wait_until(lambda: self.count('Create X_ File') >= 2
                                     and self.resident_runs(), 120, 0.5))
        # The same key kept encrypted, its passphrase in the environment.
        locked = os.path.join(self.folder, 'locked.key')
        subprocess.run(['openssl', 'pkey', '-in', self.keys['publisher'][0], '-aes256',
                        '-passout', 'pass:correct horse', '-out', locked], check=True)
        setup3 = self.release('Setup3.exe', 3, 'publisher')
        os.environ['ZELKOR_KEY_PASS'] = 'correct horse'
        try:
            name = os.path.basename(setup3)
            shutil.copy(setup3, os.path.join(self.served, name))
            z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version', '3',
                   '--base-url', self.server.url('upd'), '--installer', setup3,
                   '--program-name', 'Editor', '--stamp', '3', '--sequence', '11',
                   '--sign-key', locked, '--sign-key-pass', 'env:ZELKOR_KEY_PASS')
        finally:
            del os.environ['ZELKOR_KEY_PASS']
        lines = self.probe()
        self.assertTrue(any('PerformAutoUpdate() - END    Result=TRUE' in t for t in lines), lines)
        self.assertEqual(self.installed()['VersionOriginal'], '3')
        self.assertEqual(self.installed()['PublicationSequence'], '11')

    def test_a_key_in_a_token_builds_and_signs_updates(self):
        if not (shutil.which('softhsm2-util') and os.path.exists(SOFTHSM)):
            self.skipTest('SoftHSM (Debian softhsm2) is not installed')
        self.install_v1('publisher')
        # The publisher's key moves into a token; the builder reads only its
        # URI and the PIN, and the token signs.
        tokens = os.path.join(self.folder, 'tokens')
        os.makedirs(tokens)
        config = os.path.join(self.folder, 'softhsm2.conf')
        with open(config, 'w') as f:
            f.write('directories.tokendir = %s\nobjectstore.backend = file\n' % tokens)
        saved = {k: os.environ.get(k) for k in ('SOFTHSM2_CONF', 'ZELKOR_TOKEN_PIN')}
        os.environ.update(SOFTHSM2_CONF=config, ZELKOR_TOKEN_PIN='2718')
        try:
            hsm = ['softhsm2-util', '--token', 'Release', '--pin', '2718']
            subprocess.run(['softhsm2-util', '--init-token', '--free', '--label', 'Release',
                            '--pin', '2718', '--so-pin', '314159'], check=True,
                           stdout=subprocess.DEVNULL)
            subprocess.run(hsm[:1] + ['--import', self.keys['publisher'][0], '--label',
                                      'publisher', '--id', '01'] + hsm[1:], check=True,
                           stdout=subprocess.DEVNULL)
            token = 'pkcs11:token=Release;object=publisher?module-path=' + SOFTHSM
            setup2 = self.release('Setup2.exe', 2, token)
            self.assertEqual(self.inspect_key(setup2), self.keys['publisher'][2])
            self.publish(setup2, 2, 10, token, 2, None, '--sign-key-pass', 'env:ZELKOR_TOKEN_PIN')
        finally:
            for k, v in saved.items():
                if v is None:
                    os.environ.pop(k, None)
                else:
                    os.environ[k] = v
        self.start_agent()
        self.assertTrue(z.wait_until(lambda: self.count(
            'PerformAutoUpdate() - END    Result=TRUE') == 1, 180, 0.2))
        self.assertEqual(self.installed()['VersionOriginal'], '2')
        self.assertEqual(self.installed()['PublicationSequence'], '10')

    def test_what_the_path_serves_is_refused(self):
        self.install_v1()
        original = os.path.join(self.app, 'Editor.original')
        with open(original, 'rb') as f:
            text = f.read()
        # As though publication 4 had been acted on.
        with open(original, 'wb') as f:
            f.write(text.replace(b'[OriginalSetup]\r\n',
                                 b'[OriginalSetup]\r\nPublicationSequence=4\r\n', 1))
        setup2 = self.release('Setup2.exe', 2)
        setup3 = self.release('Setup3.exe', 3)
        # The publisher's token, another run entry and key: runs when taken.
        evil = self.release('Evil.exe', 2, 'intruder', tail=' /evil')
        # The publisher's own installer, built without a key, and another
        # product of the publisher's, with the same key and token.
        keyless = self.release('Keyless.exe', 2, None)
        viewer = self.release('Viewer.exe', 2, agent='ViewerAgent.exe')
        sizes = {os.path.getsize(p) for p in (setup2, setup3, evil)}
        self.assertLess(max(sizes) - min(sizes), 100, 'the size check would stop them first')
        self.start_agent()
        self.assertTrue(z.wait_until(lambda: self.count('GetOkToPerformAU = ') >= 1, 60, 0.2))

        def served_as(installer, name):
            copy = os.path.join(self.folder, 'named', name)
            os.makedirs(os.path.dirname(copy), exist_ok=True)
            shutil.copy(installer, copy)
            return copy

        def cut_signature(info):
            with open(info, 'rb') as f:
                text = f.read()
            with open(info, 'wb') as f:
                f.write(text[:-12] + b'\r\n')

        def respell_signature(info):
            # The same signed bytes in other digits: lower case, and a line
            # break where a pair's leading zero stood.
            with open(info, 'rb') as f:
                text = f.read()
            at = text.rindex(b'RSA-SHA256=') + 11
            digits = bytearray(text[at:-2].lower())
            pair = next(i for i in range(0, len(digits), 2) if digits[i:i + 1] == b'0')
            digits[pair:pair + 1] = b'\n'
            with open(info, 'wb') as f:
                f.write(text[:at] + bytes(digits) + b'\r\n')

        cases = [
            # name, publish(stamp) -> None, expected log text
            ('the right token, another file',
             lambda s: self.publish(setup2, 2, 10, stamp=s, served=evil), DIGEST),
            ('another key', lambda s: self.publish(evil, 2, 10, 'intruder', stamp=s), OTHER_KEY),
            ('a cut signature',
             lambda s: cut_signature(self.publish(setup2, 2, 10, stamp=s, served=evil)),
             NO_SIGNATURE),
            ('no signature', lambda s: self.publish(evil, 2, 10, None, stamp=s), NO_SIGNATURE),
            ('another product\'s genuine publication',
             lambda s: self.publish(viewer, 2, 10, stamp=s), OTHER_PRODUCT),
            ('an installer whose agent would carry no key',
             lambda s: sign_by_hand(self.publish(keyless, 2, 10, None, stamp=s),
                                    self.keys['publisher'][0], keyless, 10), KEY_DROPPED),
            ('a genuine signature spelled otherwise',
             lambda s: respell_signature(self.publish(setup2, 2, 10, stamp=s)), NO_SIGNATURE),
            ('an older publication replayed', lambda s: self.publish(setup3, 3, 3, stamp=s),
             ROLLBACK),
            ('an expired publication',
             lambda s: self.publish(setup2, 2, 10, 'publisher', s, None, '--expires-days', '-1'),
             EXPIRED),
            ('one version\'s descriptor, another\'s installer',
             lambda s: self.publish(setup2, 2, 10, stamp=s, served=setup3), DIGEST),
            ('a name that is the agent\'s descriptor',
             lambda s: self.publish(served_as(setup2, 'Editor.original'), 2, 10, stamp=s,
                                    served=evil), DIGEST),
            ('a name that is the application',
             lambda s: self.publish(served_as(setup2, APP), 2, 10, stamp=s, served=evil),
             DIGEST),
        ]
        for stamp, (name, publish, expected) in enumerate(cases, 100):
            with self.subTest(name):
                for leftover in os.listdir(self.served):
                    os.remove(os.path.join(self.served, leftover))
                publish(stamp)
                files = self.app_files()
                runs = len(self.engine_runs())
                lines = self.probe()
                self.assertTrue(any(expected in t for t in lines), lines)
                self.assertTrue(any('GetOkToPerformAU = ' in t for t in lines))
                self.assertEqual(len(self.engine_runs()), runs, 'an installer ran')
                self.assertEqual(self.app_files(), files, 'the application folder changed')
                self.assertEqual(self.installed()['VersionOriginal'], '1')
                self.assertEqual(self.installed()['PublicationSequence'], '4')
        self.assertTrue(self.resident_runs())

    def test_an_interactive_probe_says_why(self):
        self.install_v1()
        self.publish(self.release('Evil.exe', 2, 'intruder'), 2, 10, 'intruder')
        self.start_agent()
        self.assertTrue(z.wait_until(lambda: self.count(OTHER_KEY) >= 1, 60, 0.2))
        with self.desktop.lock():
            z.run(os.path.join(self.app, AGENT), '/TEST=2')
            shown = self.desktop.wait_for_box(timeout=90)
            if 'Look for updates' in (shown['text'] or '') or shown['buttons'][:1] == ['&Yes']:
                self.assertTrue(self.desktop.press(gui.BOX, '&Yes'))
                z.wait_until(lambda: not self.desktop.exists(gui.BOX), 20)
                shown = self.desktop.wait_for_box(timeout=90)
            self.assertIn(OTHER_KEY, shown['text'])
            self.assertTrue(self.desktop.press(gui.BOX, '&OK'))
        self.assertEqual(self.installed()['VersionOriginal'], '1')
        self.assertEqual(self.engine_runs()[1:], [])


class SignedInformPages(unittest.TestCase):
    """The inform page of a signed agent: shown only when its SHA-256 is the
    signed one, as plain text; its button only for a web address, which
    only the user's click opens."""
    AGENT = 'SgInfAgent.exe'
    DIALOG = agents.INFORM_DIALOG

    @classmethod
    def setUpClass(cls):
        cls.desktop = gui.Desktop('signed_inform')
        cls.desktop.host(cls.AGENT, 'X_' + cls.AGENT)
        cls.keys = make_keys(z.work_dir('signed_inform_keys'), 'publisher')

    def setUp(self):
        agents.set_up_plain_agent(self, 'signed_inform', self.AGENT, '--sign-key',
                                  self.keys['publisher'][0])
        self.original = os.path.join(self.folder, 'Editor.original')
        z.pack('original', '--out', self.original, '--version', '1', '--probe-interval',
               '86400', '--text', 's34=News', '--text', 's35=Get it')
        # What a shell open leaves behind: a local program (a batch file)
        # leaves its mark, and the browser notes a web address.
        self.marker = os.path.join(self.folder, 'ran.txt')
        self.opener = os.path.join(self.folder, 'open.bat')
        with open(self.opener, 'w') as f:
            f.write('@echo opened> "%s"\r\n' % z.win_path(self.marker))
        self.browsed = agents.fake_browser(self.folder)
        agents.start_clean(self.desktop, self.AGENT)

    def tearDown(self):
        agents.stop_resident(self.desktop, self.agent)
        self.server.stop()

    def publish(self, page, address, changed=False):
        """`changed`: the served page differs from the signed one in its
        last byte (same token, same size)."""
        inform = os.path.join(self.folder, 'News.txt')
        z.pack('token-file', '--token', 'publisher', '--out', inform, '--page-text', page)
        with open(inform, 'rb') as f:
            served = f.read()
        with open(os.path.join(self.served, 'News.txt'), 'wb') as f:
            f.write(served[:-1] + b'!' if changed else served)
        z.pack('info', '--out', os.path.join(self.served, 'Editor.info'), '--version', '5',
               '--base-url', self.server.url('upd'), '--inform-file', inform,
               '--inform-url', address, '--sign-key', self.keys['publisher'][0],
               '--product-of', self.agent)

    def shown(self):
        """Starts the agent; the dialog's texts once it is up."""
        self.assertEqual(z.run(self.agent), 0)
        self.assertTrue(z.wait_until(lambda: self.desktop.exists(self.DIALOG), 60))
        return self.desktop.texts(self.DIALOG)

    def version(self):
        return fields(self.original).get('VersionOriginal')

    def test_addresses_that_are_no_web_address_get_no_button(self):
        for address in (z.win_path(self.opener), 'file:///' + self.opener.lstrip('/')):
            with self.subTest(address=address):
                self.publish('Version 5 is out.', address)
                with self.desktop.lock():
                    texts = self.shown()
                    self.assertEqual(texts['buttons'], [])
                    self.assertTrue(self.desktop.close(self.DIALOG))
                    self.assertTrue(z.wait_until(lambda: not self.desktop.exists(self.DIALOG),
                                                 20))
                self.assertFalse(os.path.exists(self.marker))
                self.assertFalse(os.path.exists(self.browsed))
                agents.stop_resident(self.desktop, self.agent)
                z.pack('original', '--out', self.original, '--version', '1',
                       '--probe-interval', '86400')

    def test_a_page_without_text_waits_for_the_click(self):
        self.publish('', self.server.url('buy'))
        with self.desktop.lock():
            texts = self.shown()
            self.assertEqual(texts['buttons'], ['Get it'])
            self.assertTrue(self.desktop.close(self.DIALOG))
            self.assertTrue(z.wait_until(lambda: not self.desktop.exists(self.DIALOG), 20))
        self.assertFalse(os.path.exists(self.browsed), 'opened without a click')
        self.assertEqual(self.version(), '5')

    def test_the_page_is_plain_text(self):
        page = r'{\rtf1\ansi {\b not bold} \par plain}'
        self.publish(page, self.server.url('buy'))
        with self.desktop.lock():
            texts = self.shown()
            self.assertEqual(texts['text'].replace('\r', ''), page)
            self.assertTrue(self.desktop.close(self.DIALOG))
            self.assertTrue(z.wait_until(lambda: not self.desktop.exists(self.DIALOG), 20))

    def test_a_page_that_is_not_the_signed_one_is_not_shown(self):
        self.publish('Version 5 is out.', self.server.url('buy'), changed=True)
        self.assertEqual(z.run(self.agent), 0)
        log = os.path.join(self.folder, 'X_' + os.path.splitext(self.AGENT)[0] + '.log')
        self.assertTrue(z.wait_until(lambda: any(DIGEST in t for t in log_texts(log)), 60, 0.2))
        self.assertFalse(self.desktop.exists(self.DIALOG))
        self.assertEqual(self.version(), '1')


class SignedWebInstaller(unittest.TestCase):
    """A web installer built with a key runs only the full installer whose
    SHA-256 it pins, downloaded or found beside it."""
    FULL = 'full.exe'

    @classmethod
    def setUpClass(cls):
        cls.folder = z.work_dir('signed_web')
        cls.desktop = gui.Desktop('zk-signed-web')
        cls.keys = make_keys(cls.folder, 'publisher')
        cls.served, cls.full = kit.served_full_installer(cls.folder, cls.FULL, TOKEN)
        # The publisher's token, another run entry.
        cls.other = os.path.join(cls.folder, 'other.exe')
        kit.build_installer(cls.other, os.path.join(cls.folder, 'payload'), '--web-token-text',
                            TOKEN, tail='/other')
        cls.server = TestServer(cls.served, cls.folder)

    @classmethod
    def tearDownClass(cls):
        cls.server.stop()

    def web_installer(self, name):
        folder = os.path.join(self.folder, name)
        shutil.rmtree(folder, ignore_errors=True)
        os.makedirs(folder)
        exe = os.path.join(folder, self.desktop.installer)
        z.pack('build', '--stub', z.STUB, '--out', exe, '--web-installer', '--web-base-url',
               self.server.url().rstrip('/'), '--web-setup-name', self.FULL,
               '--web-token-text', TOKEN, '--sign-key', self.keys['publisher'][0],
               '--web-setup-file', self.full)
        return folder, exe

    def run_installer(self, exe, folder, refused=False):
        record = os.path.join(folder, 'engine.rec')
        with gui.Installer(self.desktop, exe, record, engine_exit=7) as run:
            if refused:
                box = run.wait_for_box()
                self.assertIn(DIGEST, box['text'])
                self.desktop.press(gui.BOX, 'OK')
            return run.wait(), run.engine_lines()

    def test_the_pinned_installer_runs(self):
        folder, exe = self.web_installer('pinned')
        self.assertEqual(self.run_installer(exe, folder)[0], 7)

    def test_another_installer_with_the_token_is_refused(self):
        served = os.path.join(self.served, self.FULL)
        kept = served + '.kept'
        shutil.copy(served, kept)
        folder, exe = self.web_installer('downloaded')
        try:
            shutil.copy(self.other, served)
            status, engine = self.run_installer(exe, folder, refused=True)
            self.assertEqual(status, z.SETUP_FAILED)
            self.assertIsNone(engine)
        finally:
            shutil.move(kept, served)
        # Found beside it: the same.
        folder, exe = self.web_installer('beside')
        shutil.copy(self.other, os.path.join(folder, self.FULL))
        status, engine = self.run_installer(exe, folder, refused=True)
        self.assertEqual(status, z.SETUP_FAILED)
        self.assertIsNone(engine)
        self.assertTrue(os.path.exists(os.path.join(folder, self.FULL)))


if __name__ == '__main__':
    z.main()
