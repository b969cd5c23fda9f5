#!/usr/bin/env python3
"""Writes the manual page zelkor-pack(1) from the program's own --help texts
(the main one, then those of `info` and `original`), so that the page and
--help cannot tell different stories.

  help_to_man.py --program build/zelkor-pack --version 0.1.0 --out zelkor-pack.1
"""
import argparse
import re
import subprocess

OPTION = re.compile(r'^  (-\S.*?)(?: {2,}(\S.*))?$')
HEADING = re.compile(r'^([A-Z][^:]*):$')
COMMAND = re.compile(r'^([a-z][a-z-]*): (.*)$')


def escape(text):
    text = text.replace('\\', '\\e').replace('-', '\\-')
    return '\\&' + text if text[:1] in ('.', "'") else text


def help_text(program, *args):
    return subprocess.run([program, *args, '--help'], check=True, capture_output=True,
                          text=True).stdout


def synopsis(lines):
    """The lines of the Usage block, and the rest."""
    out = ['.SH SYNOPSIS', '.nf']
    at = 0
    while at < len(lines) and lines[at].strip():
        line = lines[at].rstrip()
        if line.startswith('Usage:'):
            line = line[len('Usage:'):].strip()
        if line:
            out.append(escape(line[2:] if line.startswith('  ') else line))
        at += 1
    out.append('.fi')
    return out, lines[at:]


def body(lines):
    """Paragraphs, option lists (.TP) and indented examples (verbatim)."""
    out = []
    at = 0
    while at < len(lines):
        line = lines[at]
        if not line.strip():
            at += 1
            continue
        option = OPTION.match(line)
        if option:
            terms = [option.group(1).rstrip()]
            text = [option.group(2)] if option.group(2) else []
            at += 1
            # A term alone on its line may be followed by more terms.
            while not text and at < len(lines) and OPTION.match(lines[at]):
                more = OPTION.match(lines[at])
                terms.append(more.group(1).rstrip())
                if more.group(2):
                    text.append(more.group(2))
                at += 1
            while (at < len(lines) and lines[at].startswith('    ') and
                   not OPTION.match(lines[at])):
                text.append(lines[at].strip())
                at += 1
            out.append('.TP')
            out.append('.B ' + escape(', '.join(terms)))
            out.append(escape(' '.join(text)))
            continue
        heading = HEADING.match(line)
        if heading and (at == 0 or not lines[at - 1].strip()):
            out.append('.SS ' + escape(heading.group(1)))
            at += 1
            continue
        if line.startswith('  '):
            out += ['.PP', '.RS 4', '.nf']
            while at < len(lines) and lines[at].startswith('  '):
                out.append(escape(lines[at][2:]))
                at += 1
            out += ['.fi', '.RE']
            continue
        paragraph = []
        while at < len(lines) and lines[at].strip() and not lines[at].startswith('  '):
            paragraph.append(lines[at].strip())
            at += 1
        command = COMMAND.match(paragraph[0])
        out.append('.PP')
        if command:
            paragraph[0] = command.group(2)
            out.append('.B ' + escape(command.group(1)) + ':')
        out.append(escape(' '.join(paragraph)))
    return out


def page(program, version):
    main_lines = help_text(program).splitlines()
    usage, rest = synopsis(main_lines)
    out = ['.\\" Made by help_to_man.py from zelkor-pack --help; edit the help text, not this.',
           '.TH ZELKOR\\-PACK 1 "" "zelkor-pack %s" "User Commands"' % version,
           '.SH NAME',
           'zelkor\\-pack \\- build, inspect and unpack Zelkor installers',
           *usage,
           '.SH DESCRIPTION',
           *body(rest)]
    for command in ('info', 'original'):
        lines = help_text(program, command).splitlines()
        out.append('.SH %s OPTIONS' % command.upper())
        out.append('.PP')
        out.append(escape(lines[0].replace('Usage: ', '')))
        out += body(lines[1:])
    out += ['.SH EXIT STATUS',
            '.TP', '.B 0', 'the command did its work (verify: the publication would be taken)',
            '.TP', '.B 1',
            'a refused or failed file: missing, unreadable, damaged, no package, an output '
            'that would replace an input or a private key, a publication verify refuses',
            '.TP', '.B 2', 'a wrong command line: an unknown option, a wrong value',
            '.SH EXAMPLES',
            '.nf',
            escape('zelkor-pack build --out MySetup.exe --add files --add engine/setup.exe '
                   '--run "setup.exe /quiet"'),
            escape('zelkor-pack build --out MySetup.exe --add files --add engine/setup.exe '
                   '--run setup.exe --title "Editor Pro" --authenticode-command '
                   '"osslsigncode sign -pkcs12 p.p12 -readpass pass.txt -in {in} -out {out}"'),
            escape('zelkor-pack inspect --verify MySetup.exe'),
            escape('zelkor-pack extract MySetup.exe out/'),
            escape('zelkor-pack keygen --out publisher'),
            escape('zelkor-pack info --out Editor.info --version 2 --base-url '
                   'https://example.com/upd --installer EditorSetup2.exe --sign-key '
                   'publisher.key'),
            escape('zelkor-pack verify --package EditorSetup.exe --installed Editor.original '
                   'Editor.info'),
            '.fi',
            '.SH INSTALLER SWITCHES AND EXIT CODES',
            '.PP',
            'An installer that \\fBbuild\\fR makes takes these switches anywhere on its '
            'command line, in any letter case; every other switch goes to the setup engine.',
            '.TP', '.B /hide',
            'a hidden run: no window, no free\\-space question, the engine started hidden',
            '.TP', '.B /quiet',
            'an unattended run: hidden, and every question takes the answer that ends the run '
            'safely',
            '.PP',
            'It exits with the setup engine\'s exit code when the engine ran; otherwise:',
            '.TP', '.B 1620', 'the package is invalid or damaged; nothing was run',
            '.TP', '.B 1602',
            'the user declined or cancelled (under /quiet: the temporary drive was short, or '
            'a disk was missing)',
            '.TP', '.B 1618', 'another copy of the same installer is running',
            '.TP', '.B 1603',
            'any other failure: no run entry, a failed download, a token mismatch, a setup '
            'folder that could not be made',
            '.TP', '.I other', 'the platform\'s error code when the engine could not be started',
            '.SH FILES',
            '.TP', '.I share/zelkor/Stub.exe',
            'the i686 stub that \\fBbuild\\fR takes without \\fB\\-\\-stub\\fR, in the data '
            'folder beside the folder of the program (/usr/share/zelkor for /usr/bin)',
            '.TP', '.I share/zelkor/x86_64/Stub.exe',
            'the same stub built for x86_64',
            '.SH SEE ALSO',
            '.BR osslsigncode (1)']
    return '\n'.join(out) + '\n'


def main():
    parser = argparse.ArgumentParser()
    parser.add_argument('--program', required=True)
    parser.add_argument('--version', required=True)
    parser.add_argument('--out', required=True)
    args = parser.parse_args()
    with open(args.out, 'w') as f:
        f.write(page(args.program, args.version))


if __name__ == '__main__':
    main()
