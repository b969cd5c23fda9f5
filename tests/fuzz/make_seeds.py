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
            s.package("plain.exe", "--add", files, "--run", "setup.exe /quiet /D=x"),
            s.package("stored.exe", "--add", files, "--run", "setup.exe", "--level", "0",
                      "--languages", langs, "--ask-before-extract", "--show-activity-bar"),
            s.package("pieces.exe", "--add", files, "--piece-size", "100",
                      "--agent-name", "agent.exe", "--agent-token-text", token,
                      "--update-base-url", "http://127.0.0.1/updates",
                      "--info-file", "info.txt", "--create-agent", "--agent-log",
                      "--no-run-entry"),
            s.package("web.exe", "--web-installer", "--web-base-url",
                      "http://127.0.0.1/downloads", "--web-setup-name", "full.exe",
                      "--web-setup-size", "4096", "--web-token-text", token,
                      "--confirm-download", "--languages", single),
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
    finally:
        shutil.rmtree(work)
    for target in sorted(os.listdir(args.out)):
        folder = os.path.join(args.out, target)
        total = sum(os.path.getsize(os.path.join(folder, n)) for n in os.listdir(folder))
        print(f"{target}: {len(os.listdir(folder))} seeds, {total} bytes")


if __name__ == "__main__":
    sys.exit(main())
