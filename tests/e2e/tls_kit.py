"""HTTPS for the scenarios: a certificate authority and server certificates
made with openssl when the scenario runs (no key is ever committed), and the
authority trusted by the Wine prefix for as long as the scenario needs it.

WinINet under Wine checks a server's chain with crypt32 against the
Windows "Root" stores of the prefix's registry (beside the host's own
authorities), so the test kit's trust_store puts the authority into the
machine's "Root" store and takes it out again: nothing outside the prefix
is touched. Wine matches the server's name only against DNS names, so the
servers are addressed as "localhost" (listening on 127.0.0.1)."""
import contextlib
import os
import subprocess
import sys

sys.path.insert(0, os.path.dirname(__file__))
import zelkor_e2e as z  # noqa: E402

HOST = 'localhost'
EXTENSIONS = '''[authority]
basicConstraints = critical,CA:true
keyUsage = critical,keyCertSign,cRLSign
subjectKeyIdentifier = hash
[server]
basicConstraints = critical,CA:false
keyUsage = critical,digitalSignature,keyEncipherment
extendedKeyUsage = serverAuth
subjectAltName = DNS:%s
authorityKeyIdentifier = keyid
'''


def openssl(*args, cwd):
    result = subprocess.run(['openssl', *args], cwd=cwd, capture_output=True, text=True)
    if result.returncode != 0:
        raise AssertionError('openssl %s failed:\n%s' % (' '.join(args), result.stderr))


class Authority:
    """A certificate authority of one scenario, in `folder`."""

    def __init__(self, folder, name):
        self.folder = folder
        self.name = name
        os.makedirs(folder, exist_ok=True)
        self.key = os.path.join(folder, 'authority.key')
        self.cert = os.path.join(folder, 'authority.pem')
        self.der = os.path.join(folder, 'authority.der')
        self.config = self.write_config('authority', 'unused')
        openssl('req', '-x509', '-new', '-newkey', 'rsa:2048', '-nodes', '-keyout', self.key,
                '-out', self.cert, '-days', '2', '-subj', '/CN=' + name, '-config', self.config,
                '-extensions', 'authority', cwd=folder)
        openssl('x509', '-in', self.cert, '-outform', 'DER', '-out', self.der, cwd=folder)

    def write_config(self, tag, host):
        path = os.path.join(self.folder, tag + '.cnf')
        with open(path, 'w') as f:
            f.write('[req]\ndistinguished_name = dn\n[dn]\n' + EXTENSIONS % host)
        return path

    def server(self, host=HOST):
        """A certificate for `host` signed by this authority: (chain, key),
        the files a TLS server of the test kit takes."""
        key = os.path.join(self.folder, host + '.key')
        request = os.path.join(self.folder, host + '.csr')
        cert = os.path.join(self.folder, host + '.pem')
        chain = os.path.join(self.folder, host + '.chain.pem')
        config = self.write_config(host, host)
        openssl('req', '-new', '-newkey', 'rsa:2048', '-nodes', '-keyout', key, '-out', request,
                '-subj', '/CN=' + host, '-config', config, cwd=self.folder)
        openssl('x509', '-req', '-in', request, '-CA', self.cert, '-CAkey', self.key,
                '-CAcreateserial', '-out', cert, '-days', '2', '-extfile', config,
                '-extensions', 'server', cwd=self.folder)
        with open(chain, 'w') as out:
            for part in (cert, self.cert):
                with open(part) as f:
                    out.write(f.read())
        return chain, key

    @contextlib.contextmanager
    def trusted(self):
        """The authority in the prefix's trust store while the block runs."""
        self.store('add', 0)
        try:
            yield self
        finally:
            self.store('remove', 0)
            self.store('has', 3)

    def store(self, action, expected):
        code = z.run(z.testkit('trust_store'), action, z.win_path(self.der), timeout=60)
        if code != expected:
            raise AssertionError('trust_store %s %s: exit code %d' % (action, self.name, code))
