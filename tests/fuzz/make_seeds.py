#!/usr/bin/env python3
"""Writes the seed corpora of the fuzz targets: real packages, token files
and language files made by zelkor-pack, and the lists and command lines they
carry. A small stand-in stub (an MZ header with "PE" at 0x100) keeps the
packages small; the readers see nothing else of the stub.

    tests/fuzz/make_seeds.py --pack build/zelkor-pack [--out tests/fuzz/corpus]
"""
import argparse
import hashlib
import os
import shutil
import struct
import subprocess
import sys
import tempfile

HERE = os.path.dirname(os.path.abspath(__file__))

LANGUAGES = """; Two languages, as a translator writes them
[English]
Title=Setup
BtnText=||&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore||
Charset=0
FontName=MS Sans Serif
FontSize=8

[French]
Title=Installation de l'application
Charset=$0
Message=|  blancs gardés  |
"""

LANGUAGES_SINGLE = "[Deutsch]\r\nTitle=Einrichtung\r\n# comment\r\nFontSize=0x9\r\n"

COMMAND_LINES = [
    b'"C:\\Program Files\\Setup.exe" /hide /SleepX=30',
    b'C:\\Program Files\\Setup.exe /SpanDiskFName1="D:\\disk 1\\setup.exe.001" /SpanCdLvl=2',
    b'/SleepX=$1F /S',
    b'/SpanCdLvl=-9223372036854775808',
    b'0x7FFFFFFFFFFFFFFF',
    b'  /SleepX=  /hide/SpanCdLvl=x10 ',
]

# Program name, "RunningProcess", then a text of the agent's boxes.
DESCRIPTOR_TEXTS = [
    b"Editor\n<InstallDir>Editor.exe\n<B>Update PROG_NAME?</B><P>Size:<T>5 MB\\n",
    b"\n<WinDir>\\..\\<Date=6>\\x.exe\n<b><<b>bold</b></B><p>http://127.0.0.1/buy",
    b"PROG_NAME<B>\n|<InstallDir>a|<InstallCommonDir>..\\b|\nhttps://h/ file:///c:/x",
]


class Seeds:
    def __init__(self, pack, out, work):
        self.pack, self.out, self.work = pack, out, work

    def save(self, target, data):
        folder = os.path.join(self.out, target)
        os.makedirs(folder, exist_ok=True)
        name = hashlib.sha1(data).hexdigest()
        with open(os.path.join(folder, name), "wb") as f:
            f.write(data)

    def run(self, *args):
        subprocess.run([self.pack, *args], check=True, stdout=subprocess.DEVNULL)

    def file(self, name, data):
        path = os.path.join(self.work, name)
        os.makedirs(os.path.dirname(path), exist_ok=True)
        with open(path, "wb") as f:
            f.write(data)
        return path

    def package(self, name, *options):
        out = os.path.join(self.work, name)
        self.run("build", "--stub", self.stub, "--out", out, *options)
        volumes = [out] + sorted(
            os.path.join(self.work, n) for n in os.listdir(self.work)
            if n.startswith(name + "."))
        return [open(v, "rb").read() for v in volumes]


def stand_in_stub():
    image = bytearray(512)
    image[0:2] = b"MZ"
    image[0x3C:0x40] = struct.pack("<I", 0x100)
    image[0x100:0x104] = b"PE\0\0"
    return bytes(image)


def resource_section(entries, rva):
    """A resource section at `rva` of (type, name, language, data) entries,
    types and names numbers or texts, sorted as the loader searches."""
    def key(value):
        return (0, value, 0) if isinstance(value, str) else (1, "", value)
    tree = {}
    for kind, name, language, data in sorted(entries, key=lambda e: (key(e[0]), key(e[1]), e[2])):
        tree.setdefault(kind, {}).setdefault(name, {})[language] = data
    dirs, strings, leaves = bytearray(), [], []

    def directory(level, children):
        at = len(dirs)
        names = [k for k in children if isinstance(k, str)]
        dirs.extend(struct.pack("<IIHHHH", 0, 0, 0, 0, len(names), len(children) - len(names)))
        dirs.extend(bytes(8 * len(children)))
        return at

    pending = [(directory(0, tree), 0, tree)]
    while pending:
        at, level, children = pending.pop(0)
        for i, (k, child) in enumerate(children.items()):
            slot = at + 16 + 8 * i
            if isinstance(k, str):
                strings.append((slot, k))
            else:
                struct.pack_into("<I", dirs, slot, k)
            if level < 2:
                sub = directory(level + 1, child)
                struct.pack_into("<I", dirs, slot + 4, 0x80000000 | sub)
                pending.append((sub, level + 1, child))
            else:
                leaves.append((slot + 4, child))
    out = dirs
    for slot, text in strings:
        struct.pack_into("<I", out, slot, 0x80000000 | len(out))
        out.extend(struct.pack("<H", len(text)) + text.encode("utf-16-le"))
    out.extend(bytes(-len(out) % 4))
    entries_at = len(out)
    out.extend(bytes(16 * len(leaves)))
    for i, (slot, data) in enumerate(leaves):
        out.extend(bytes(-len(out) % 8))
        struct.pack_into("<I", out, slot, entries_at + 16 * i)
        struct.pack_into("<III", out, entries_at + 16 * i, rva + len(out), len(data), 0)
        out.extend(data)
    return bytes(out)


def small_image():
    """A PE32 image laid out as the stub is: PE header at 0x100, code,
    resources (an icon group MAINICON, its icon, a manifest, version
    information), relocations last."""
    icon = struct.pack("<IiiHHIIiiII", 40, 1, 2, 1, 32, 0, 0, 0, 0, 0, 0) + bytes(8)
    group = struct.pack("<HHH", 0, 1, 1) + struct.pack("<BBBBHHIH", 1, 1, 0, 0, 1, 32, len(icon), 1)
    version = struct.pack("<HHH", 6 + 32, 0, 0) + "VS_VERSION_INFO\0".encode("utf-16-le")
    rsrc = resource_section([(3, 1, 0x409, icon), (14, "MAINICON", 0x409, group),
                             (24, 1, 0x409, b"<assembly/>"), (16, 1, 0x409, version)], 0x2000)
    reloc = struct.pack("<IIHH", 0x1000, 12, 0x3004, 0)
    sections = [(b".text", 0x1000, b"\xC3" * 16), (b".rsrc", 0x2000, rsrc),
                (b".reloc", 0x3000, reloc)]
    image = bytearray(0x200)
    image[0:2] = b"MZ"
    struct.pack_into("<I", image, 0x3C, 0x100)
    struct.pack_into("<4sHHIIIHH", image, 0x100, b"PE\0\0", 0x14C, len(sections), 0, 0, 0, 0xE0,
                     0x102)
    optional = 0x118
    struct.pack_into("<HBB", image, optional, 0x10B, 2, 0)
    struct.pack_into("<IIIIII", image, optional + 28, 0x400000, 0x1000, 0x200, 4, 0, 0)
    struct.pack_into("<HHIII", image, optional + 48, 4, 0, 0, 0x4000, 0x200)
    struct.pack_into("<I", image, optional + 92, 16)
    struct.pack_into("<II", image, optional + 96 + 8 * 2, 0x2000, len(rsrc))
    struct.pack_into("<II", image, optional + 96 + 8 * 5, 0x3000, len(reloc))
    for i, (name, address, data) in enumerate(sections):
        raw = len(image)
        image.extend(data + bytes(-len(data) % 0x200))
        struct.pack_into("<8sIIII", image, 0x1F8 + 40 * i, name, len(data), address,
                         len(image) - raw, raw)
    return bytes(image)


def icon_file(sizes):
    """An .ico of one 32-bit bitmap image per size."""
    images = [struct.pack("<IiiHHIIiiII", 40, n, 2 * n, 1, 32, 0, 0, 0, 0, 0, 0) +
              bytes(4 * n * n + (n + 31) // 32 * 4 * n) for n in sizes]
    out = struct.pack("<HHH", 0, 1, len(sizes))
    at = 6 + 16 * len(sizes)
    for n, image in zip(sizes, images):
        out += struct.pack("<BBBBHHII", n, n, 0, 0, 0, 0, len(image), at)
        at += len(image)
    return out + b"".join(images)


def branding_seeds(s):
    """The branding target's first byte picks the reader: 0 a stub image,
    1 an icon file, 2 a version text."""
    s.save("branding", b"\0" + small_image())
    s.save("branding", b"\1" + icon_file([1]))
    s.save("branding", b"\1" + icon_file([2, 1]))
    png = b"\x89PNG\r\n\x1a\n" + bytes(40)
    s.save("branding", b"\1" + struct.pack("<HHHBBBBHHII", 0, 1, 1, 0, 0, 0, 0, 0, 0,
                                             len(png), 22) + png)
    s.save("branding", b"\2" + "Acme \u00c9diteurs \U0001F600".encode("utf-8"))


def lists_of(image):
    """The descriptor lists of a package, read as the stub reads them."""
    end = len(image)
    if image[:2] == b"MZ" and image[0x100:0x102] == b"PE":
        high, low = struct.unpack_from("<II", image, 0xF8)
        if high << 32 | low:
            end = high << 32 | low
    size = struct.unpack_from("<I", image, end - 4)[0]
    start = end - size
    count = image[start + 1] or 2
    at = struct.unpack_from("<I", image, start + 4)[0]
    lists = []
    for _ in range(count):
        length = struct.unpack_from("<I", image, at)[0]
        lists.append(image[at + 4:at + 4 + length])
        at += 4 + length
    return lists


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument("--pack", required=True)
    parser.add_argument("--out", default=os.path.join(HERE, "corpus"))
    args = parser.parse_args()

    work = tempfile.mkdtemp(prefix="zelkor-seeds-")
    try:
        s = Seeds(os.path.abspath(args.pack), args.out, work)
        s.stub = s.file("stub.exe", stand_in_stub())
        files = os.path.join(work, "files")
        s.file("files/readme.txt", b"Read me.\r\n" * 3)
        s.file("files/sub/data.bin", bytes(range(256)))
        s.file("files/sub/deeper/empty.txt", b"")
        s.file("files/setup.exe", b"MZ engine")
        noise = s.file("noise.bin", hashlib.sha512(b"noise").digest() * 24)
        langs = s.file("languages.txt", LANGUAGES.encode("utf-8"))
        single = s.file("single.txt", LANGUAGES_SINGLE.encode("latin-1"))
        token = "my publisher"
        packages = [
            s.package("plain.exe", "--add", files, "--run", "setup.exe /quiet /D=x",
                      "--run-anyway"),
            s.package("stored.exe", "--add", files, "--run", "setup.exe", "--run-anyway",
                      "--level", "0",
                      "--languages", langs, "--ask-before-extract", "--show-activity-bar"),
            s.package("pieces.exe", "--add", files, "--piece-size", "100",
                      "--agent-name", "agent.exe", "--agent-token-text", token,
                      "--update-base-url", "http://127.0.0.1/updates",
                      "--info-file", "info.txt", "--create-agent", "--agent-log",
                      "--no-run-entry", "--unsigned"),
            s.package("web.exe", "--web-installer", "--web-base-url",
                      "http://127.0.0.1/downloads", "--web-setup-name", "full.exe",
                      "--web-setup-size", "4096", "--web-token-text", token,
                      "--confirm-download", "--languages", single, "--unsigned"),
            s.package("old.exe", "--add", files, "--trailer-size", "40",
                      "--no-logical-size", "--checksum", "off", "--block-checks", "never",
                      "--no-run-entry"),
            s.package("signed.exe", "--add", files, "--append-bytes", "16", "--no-run-entry"),
            s.package("span.exe", "--add", files, "--add", noise, "--level", "0",
                      "--volume-size", "1400", "--spanned-media", "--no-run-entry"),
        ]
        for volumes in packages:
            for image in volumes:
                for target in ("trailer", "extract"):
                    s.save(target, image)
            first = volumes[0]
            for item in lists_of(first):
                s.save("lists", item)
            s.save("tokens", first)

        for clear in (token, "x", "x" * 40):
            out = subprocess.run([s.pack, "token", clear], check=True,
                                 capture_output=True).stdout.strip()
            s.save("tokens", out)
        for extra in ([], ["--scramble"]):
            path = os.path.join(work, "token.txt")
            s.run("token-file", "--token", token, "--out", path, "--url",
                  "http://127.0.0.1/page", "--page-text", "<P>New version<P>", *extra)
            s.save("tokens", open(path, "rb").read())

        s.save("language_file", LANGUAGES.encode("utf-8"))
        s.save("language_file", LANGUAGES.encode("cp1252"))
        s.save("language_file", LANGUAGES_SINGLE.encode("latin-1"))
        demo = os.path.join(HERE, "..", "..", "demo", "languages.txt")
        if os.path.exists(demo):
            s.save("language_file", open(demo, "rb").read())

        for line in COMMAND_LINES:
            s.save("switches", line)

        # Signed publications, with a key made here and thrown away: its
        # public half and signatures land in the seeds, never the key.
        key = os.path.join(work, "publisher")
        s.run("keygen", "--out", key)
        setup = s.file("Setup2.exe", b"MZ new installer")
        agent = s.package("agent.exe", "--auto-update-prog", "--sign-key", key + ".key",
                          "--info-file", "Editor.info", "--agent-token-text", token)[0]
        for item in lists_of(agent):
            s.save("lists", item)
        s.save("publication", lists_of(agent)[1].split(lists_of(agent)[1][:1])[6])
        info = os.path.join(work, "Editor.info")
        for extra in (["--installer", setup], ["--inform-file", setup, "--inform-url",
                                               "http://127.0.0.1/buy"]):
            s.run("info", "--out", info, "--version", "5", "--base-url",
                  "http://127.0.0.1/upd", "--sign-key", key + ".key", "--sequence", "42",
                  *extra)
            s.save("publication", open(info, "rb").read())

        for text in DESCRIPTOR_TEXTS:
            s.save("descriptor_texts", text)
        branding_seeds(s)
    finally:
        shutil.rmtree(work)
    for target in sorted(os.listdir(args.out)):
        folder = os.path.join(args.out, target)
        total = sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
        print(f"{target}: {len(os.listdir(folder))} seeds, {total} bytes")


if __name__ == "__main__":
    sys.exit(main())
