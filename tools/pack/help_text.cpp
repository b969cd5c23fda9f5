/*
 * Holds the tool's help texts and its version line, and picks the text for a command. The general
 * text describes every command; PartOfPackHelp cuts one command's usage lines and section out of
 * it by searching for fixed marker strings, so those markers must stay in the text word for word.
 * The info, original and signing texts are returned whole, and the signing text is appended where
 * signing options belong. A command without a part of its own, or a marker that is not found, gets
 * the whole general text.
 */
#include "help_text.h"

#ifndef ZELKOR_PACK_VERSION
// Used when the build does not define the version, so --version then prints "zelkor-pack unknown".
#define ZELKOR_PACK_VERSION "unknown"
#endif

namespace zelkor {
namespace {

// The general text. PartOfPackHelp finds a command's usage by a line starting with two blanks and
// "zelkor-pack NAME", its continuation lines by an indent of at least 20 blanks, and its section
// by "Before the command", "inspect: ", "extract: ", "token: ", "token-file: " and "info: " at the
// start of a line; rewording those starts or narrowing that indent breaks the help of build,
// inspect, extract, token and token-file.
const char* const kPackHelp = R"(Usage:
  zelkor-pack build [--stub STUB.exe] --out OUT.exe --add PATH --run NAME
                    [options]
  zelkor-pack inspect [--blocks] [--show-tokens] [--verify] [--code-page CP]
                     FILE
  zelkor-pack extract [--code-page CP] PACKAGE DEST
  zelkor-pack token [--code-page CP] CLEAR
  zelkor-pack token-file --token CLEAR --out FILE [--scramble] [--url URL]
                         [--page FILE | --page-text TEXT] [--code-page CP]
  zelkor-pack info --out FILE.info --version N --base-url URL
                   (--installer FILE | --inform-file FILE) [options]
  zelkor-pack original --out FILE.original --version N [options]
  zelkor-pack keygen --out BASE
  zelkor-pack verify (--package AGENT.exe | --key KEY) [--installed
                     FILE.original] DESCRIPTOR [FILE]
  zelkor-pack COMMAND --help
  zelkor-pack --help
  zelkor-pack --version

Before the command (and after build or extract): --quiet prints nothing
but errors and warnings; --verbose prints a line per packed file. While
build packs, a progress line (files, bytes, rate) is shown when standard
error is a terminal.

Exit status: 0 done; 1 the command failed (a file missing, unreadable or
damaged, an output that cannot be written); 2 the command line is wrong.
Every error names the option or file at fault.

build: appends a package to a copy of the stub: the descriptor lists, the
packed files, the trailer, the logical size and the checksum. --out is
checked first: no command writes over one of its own inputs (however its
path is spelt) or over a file that holds a private key. The output is
written to temporary files beside OUT.exe as the files are read (memory
stays small whatever their size) and renamed only when complete; an
interrupted command (SIGINT, SIGTERM, SIGHUP) removes them. Without --stub it takes the installed i686 stub,
share/zelkor/Stub.exe beside the bin folder of zelkor-pack (the x86_64
one is share/zelkor/x86_64/Stub.exe), else win/Stub.exe or Stub.exe
beside it. An installer needs exactly one --run; only a web
installer (--web-installer) and an update agent (--auto-update-prog) are
built without one.

Texts: every name and text written into the package (stored names, the run
entry and its tail, list items, tokens, language files) is converted from
UTF-8 to the code page of the systems that run the installer; a character
it cannot hold is refused. Bytes that are not UTF-8 are stored as they are.
  --code-page CP            1252 (default; Western European), another
                            single-byte Windows code page: 874, 1250 to
                            1258 (as 1250, cp1250 or windows-1250), or
                            utf-8: every script, for every user of the NT
                            family whatever its code page

Branding (what Windows shows of the installer; its agent copy keeps it):
  --title TEXT              the product's name in the stub's own texts: the
                            window title ("s0") of every language that does
                            not set one, and "Zelkor" in the English
                            questions ("s2", "s11") where not translated;
                            no language file needed
  --icon FILE.ico           the installer's icon: replaces the stub's icon
                            (every image of FILE.ico, bitmap or PNG)
  --version-info KEY=VALUE  a version string; repeat for more. KEY is
                            ProductName, CompanyName, FileDescription,
                            FileVersion, ProductVersion, LegalCopyright,
                            LegalTrademarks, Comments, InternalName,
                            OriginalFilename, or Version for both versions.
                            Any of them replaces the stub's version
                            information whole; FileVersion must start with
                            numbers (1.2.3.4), each version stands in for a
                            missing other, OriginalFilename defaults to the
                            name of OUT.exe. Values are UTF-8

Signing the installer (Authenticode):
  --authenticode-command CMD
                            runs CMD on the finished installer before it
                            takes its name, {in} standing for the file and
                            {out} for where the signed one goes (without
                            {out}: signed in place; without either: the file
                            is added at the end), as in
                            "osslsigncode sign -pkcs11module ... -in {in}
                            -out {out}". A command that fails, or a result
                            that no longer holds the package, leaves no
                            installer. Volume 1 is signed, the others are
                            data

Packed files:
  --add PATH                a file (stored under its own name) or a folder
                            (every file below it, named relative to it with
                            backslashes; empty folders are left out); repeat
                            for more
  --add PATH=NAME           a file stored as NAME, or a folder's files
                            stored under NAME\
  --run NAME[ TAIL]         the file run after extraction (once): its stored
                            name gets "*" and the command-line tail, as in
                            "setup.exe* /InstallTo=..." (NAME*TAIL also works).
                            It must be a Windows program (x86, x64 or ARM64,
                            not a DLL) and its command line must fit
                            Windows' limit, or the build is refused
  --run-anyway              build a run entry that is no Windows program
                            all the same (one the check cannot judge)
  --allow-private-key       pack a file that holds a private key (PEM or
                            DER) all the same; without it such a file is
                            refused, as it would be given to everyone who
                            downloads the installer
  --compress zlib|lzma      zlib (default): a zlib block per file, read by
                            every stub; lzma: the files in solid groups of
                            up to 8 MiB, each one LZMA stream with a check
                            value, x86 code converted for a better ratio;
                            smaller, and read only by stubs of this release
                            and later (an older one refuses it as damaged)
  --level N                 zlib level 0 to 9 (default 9); a block that does
                            not get smaller is stored as it is, unless it
                            must carry a zlib check (--block-checks)
  --block-checks auto|always|never
                            auto (default): every block is a zlib stream,
                            with its check value (at level 0 a stored one),
                            wherever the package checksum cannot cover it:
                            an installer or volume that may exceed 50 MiB,
                            which the stub does not sum, or --checksum off
                            or N; always: every block; never: stored blocks
                            wherever compression does not help (as older
                            builders; for tests)
  --piece-size BYTES        most bytes of a file in one block (default
                            4194304); larger files go in several blocks
  --volume-size BYTES       most bytes in one volume file: volume 1 is OUT,
                            the next ones OUT.002, OUT.003, ... (a final
                            ".001" of OUT is left out); a file that does not
                            fit is continued in the next volume
  --disk-size BYTES         spanned media (sets flag bit 2): OUT starts the
                            run and carries the lists, but no files; they
                            go to OUT.001, OUT.002, ... (one volume a disk;
                            disk 1 holds OUT and OUT.001), each disk at most
                            BYTES. OUT copies itself to the temporary
                            folder, runs from there and asks for each disk
  FileCount and the space table come from the packed files unless
  --file-count or --space-table is given. With SOURCE_DATE_EPOCH set
  (seconds since 1970), file times after it are stored as it, and every
  time in UTC: the same inputs then give the same installer anywhere.

Descriptor lists (a FILE is stored byte for byte; item options build the
list with a delimiter that no item contains):
  --list-count N            2, or 3 with a web list; 0 reads as 2
                            (default: 3 when a web list option is given, else 2)
  --lang-list FILE          language table (default: the single byte 0x02)
  --languages FILE          language table from a language file (not with
                            --lang-list): each language starts with a line
                            [NAME], the English name (French, German, ...),
                            followed by key=value lines (s0, s1, ..., BtnText,
                            Confirm, FontName, ...). Blank lines and lines
                            starting with ; or # are left out, and so are the
                            blanks around keys and values; |  text  | keeps
                            them (one pair of bars is taken off, so captions
                            are written ||&OK|&Cancel|...||). A UTF-8 file is
                            stored in the code page (--code-page), any
                            other byte for byte
  --update-list FILE        update list (default: built from the items below)
  --update-base-url URL     update item 0 (default: empty)
  --info-file NAME          update item 1 (default: .info)
  --agent-name NAME         update item 2 (default: .exe)
  --agent-token TOKEN       update item 3, scrambled (default: a 36-character token)
  --agent-token-text CLEAR  update item 3 from its clear text, scrambled here
                            (not with --agent-token); the same clear text
                            always gives the same token
  --hidden-setup[=TEXT]     update item 4 (default: 0; alone: 1, hidden)
  --web-list FILE           web list
  --web-base-url URL        web item 0
  --web-setup-name NAME     web item 1
  --skip-local-web-setup[=TEXT]
                            web item 2 (alone: 1, do not look beside the stub)
  --web-token TOKEN         web item 3, scrambled
  --web-token-text CLEAR    web item 3 from its clear text, scrambled here
                            (not with --web-token)
  --web-setup-size BYTES    web item 4

Trailer:
  --ask-before-extract      flag bit 0
  --more-volumes            flag bit 1
  --spanned-media           flag bit 2
  --show-activity-bar       flag bit 3
  --agent-log               flag bit 4
  --web-installer[=N]       byte 66 (alone: 1)
  --confirm-download[=N]    byte 67 (alone: 1)
  --create-agent[=N]        byte 68 (alone: 1)
  --auto-update-prog[=N]    byte 69 (alone: 1)
  --file-count N            number of packed files (default: 0)
  --checksum auto|off|N     auto computes it (default); off stores 1234,
                            which switches the check off; N stores N
  --space-table A,B,...     up to 9 entries, the rest 0 (default: computed
                            from the packed files)

For tests of old or damaged packages:
  --no-run-entry            build an installer without a run entry (the stub
                            ends it with 1603)
  --trailer-size N          write a trailer of N bytes, 0 to 74 (default 74):
                            the first N-4 record bytes, then N
  --magic HEX               package magic (default 4A3B2C1D)
  --no-logical-size         leave the logical size (0xF8-0xFF) zero
  --append-file FILE        add FILE after the logical end, outside the
                            logical size and the checksum (as a signature is)
  --append-bytes N          add N filler bytes there
  (repeated --append-* options add their bytes in order)

inspect: prints the trailer, the checksum verdict, the descriptor lists and
their named items as "Name: value" lines. Texts are quoted, with \\ and \xHH
escapes. ChecksumVerdict is PASS, FAIL, off above 50 MiB (the stub does
not sum a larger file) or off (stored 1234). Then a line per volume of
the set (for a spanned-media installer from FILE.001 on), and their count:
  VolumeFileN: "PATH" size=S checksum=PASS|FAIL|off more=yes|no   (or: missing)
  Volumes: N
and what was and was not checked, plainly, as in
  Integrity: checksum off above 50 MiB; every block verified
A block is verified by the checksum of its volume or, where that is off, by
its zlib check value: --verify inflates every zlib block, so the check
values are checked too, and exits with status 1 when anything is damaged
or missing. Stored blocks where no checksum counts (packages of other
builders above 50 MiB) are "not verifiable". A file that holds no package
(and is no *.info or *.original) is refused with status 1.
With --blocks it then walks every volume and prints one line per block:
  BlockN: offset=O list length=L
  BlockN: offset=O zlib|stored length=L name="NAME" stamp=S time=T data=D
(T is the stamp as YYYY-MM-DDTHH:MM:SS local time; "skipped" marks a block
with an empty header), and "Blocks: N" at the end, or "BlocksProblem: ..."
where a block cannot be read. For each token item it prints whether it decodes (AgentTokenDecodes,
WebTokenDecodes: yes or no); the clear text (AgentTokenText, WebTokenText)
only with --show-tokens.

extract: unpacks every file of PACKAGE and its further volumes (for
spanned media PACKAGE.001, PACKAGE.002, ...) into DEST
(a new or empty folder) as the stub does, with their time stamps. The files
go to a new folder beside DEST first, which takes DEST's place only when
every block was read, checked and written. It prints a line per file,
extracted: "NAME" (SIZE bytes), and at the end run: "ENTRY" or run: none.
A damaged package (checksum, block lengths, zlib data, names that leave
DEST), a missing volume or a failed write is refused with exit status 1,
and DEST is left as it was. The names are written in UTF-8, decoded from
the code page the package was built for (--code-page CP, default 1252);
inspect --blocks shows them decoded the same way.

token: prints CLEAR as one scrambled token, for --agent-token or
--web-token. Fillers and keys come from the clear text, so the same clear
text gives the same token; the stub compares clear texts only.

token-file: writes the token file of an inform page: "|TOKEN|URL||PAGE",
TOKEN being CLEAR scrambled. The agent shows PAGE (--page: a file stored
byte for byte; --page-text: the text; default empty) only when CLEAR equals
its own agent token. --url is kept in the file as a note and is not read by
the agent (the dialog's button address comes from the update descriptor).
--scramble passes the whole file through the text scrambler. The page is
converted to the code page like every text (a page file only when it is
UTF-8).

info: writes the update descriptor of a new publication (the ".info" file
on the update server); original: the installed descriptor that an
installer carries beside the agent (add it with --add). "zelkor-pack info
--help" and "zelkor-pack original --help" list their options. inspect of a
file named *.info or *.original prints every key as the agent reads it.

Numbers are decimal, or hexadecimal after 0x. Options take their value as
the next argument or after "=".
)";

// Returned whole for info and never searched, so its wording can change without touching the
// cutting of the general text.
const char* const kInfoHelp = R"(Usage: zelkor-pack info --out FILE.info [options]

Writes the downloaded update descriptor of a new publication, to be put on
the update server beside the installer (or the inform file).

  --version N               "VersionNew": the new version, 1 to 2147483647
                            (must be above the installed "VersionOriginal")
  --stamp N                 "Stamp": publication stamp, a signed 32-bit
                            number (default: the current time in seconds
                            since 1970); a stamp the agent has not seen makes
                            it offer the publication at once
  --base-url URL            "DownloadURL_UPDATE": HTTP folder, or a local or
                            network folder, holding the installer
  --installer FILE          the installer: "NameOfUpdateFile" becomes its
                            file name and "SizeOfUpdateFile" its size
  --installer-name NAME     the installer's name (with --installer: the name
                            it will have on the server)
  --installer-size BYTES    its size, when --installer is not given
  --valid-versions LIST     "ValidVersions": installed versions this update
                            may replace, as 3,4,7 (no blanks); default: all
  --program-name TEXT       "ProgramName" in the update messages
  --running-process PATH    "RunningProcess": the program to shut down and
                            restart, with placeholders ("<InstallDir>App.exe")
  --shutdown METHOD         "ShutDownMethod": message-box, close, quit,
                            terminate or none (default: wait for the user)
  --confirm-download[=0|1]  "RequestConfirmationBeforeDownload"
  --confirm-install[=0|1]   "RequestConfirmationBeforeInstall"
  --background[=0|1]        "BackgroundUpdate": run the installer hidden
  --restart[=0|1]           "RestartProcess": start the program again
  --inform-finish[=0|1]     "InformFinish": say when the update is done
  --remove-startup-shortcut[=0|1]
  --remove-check-shortcut[=0|1]
                            delete the installed shortcut files afterwards

An inform page instead of an update ("General"/"AutoInform" = 1):
  --inform-file FILE        the inform file (zelkor-pack token-file): its
                            name and size go to "NameOfInformFile" and
                            "SizeOfInformFile"; it is fetched from --base-url
  --inform-name NAME
  --inform-size BYTES       its name and size (without --inform-file)
  --inform-url URL          "DownloadURL_INFORM": the dialog button's address
  --inform-width PX, --inform-height PX
                            dialog size (default 360 each)
  --code-page CP            the code page of the texts (default 1252; 874,
                            1250 to 1258, or utf-8, written with its mark):
                            UTF-8 is converted to it, and a character it
                            cannot hold is refused

Signing (the Linux zelkor-pack; an agent that holds a key takes only a
signed descriptor):
  --sign-key KEY            signs the descriptor with the private key KEY
                            (zelkor-pack keygen): the SHA-256 of --installer
                            or --inform-file, the sequence and the expiry
                            are signed with it
  --sequence N              the publication's sequence, 1 to 10^18 - 1
                            (default: the time in seconds since 1970); it
                            must grow with every publication
  --expires-days D          days until agents refuse it (default 30; a
                            negative D writes one that has expired)
  --sign-key-pass SOURCE    the passphrase of an encrypted KEY: env:VAR,
                            file:PATH (its first line) or pass:TEXT
  --digest-out FILE         instead of --sign-key, for a key this machine
                            never holds (a hardware token, a signing
                            service, an offline machine): writes the
                            descriptor without its signature and FILE, the
                            SHA-256 to sign (RSA PKCS#1 v1.5), as
                            openssl pkeyutl -sign -inkey KEY
                              -pkeyopt digest:sha256 -in FILE -out SIG does
  zelkor-pack info --attach-signature SIG --key KEY.pub --out FILE.info
                            then puts SIG into that descriptor, once it is
                            checked against the public key

Flags alone mean 1. Numbers are decimal, or hexadecimal after 0x. The
stamp comes from SOURCE_DATE_EPOCH when it is set, so that the same inputs
give the same file. --out never replaces an input (--installer,
--inform-file, --sign-key) nor a file holding a private key.
)";

// Returned whole for original, with no signing text added.
const char* const kOriginalHelp = R"(Usage: zelkor-pack original --out FILE.original [options]

Writes the installed update descriptor that an installer drops beside the
agent (pack it with --add; the agent reads it from its own folder under the
name of --info-file cut before its first "." plus ".original").

  --version N               "VersionOriginal": the installed version, 1 to
                            2147483647
  --stamp N                 "Stamp" of the installed publication (default 0)
  --program-name TEXT       "ProgramName" in the probe question
  --target-dir DIR
  --shared-dir DIR
  --aux-dir DIR             "TargetDir", "SharedDir", "AuxiliaryDir": the
                            folders behind <InstallDir>, <InstallCommonDir>
                            and <InstallAuxDir>
  --startup-link FILE
  --check-link FILE         "StartUpLink", "CheckforNewUpdateLink": shortcut
                            files an update may delete
  --probe-interval SECONDS  "ProbeSecondsInterval": 0 once per agent start
                            (default), -1 never by schedule
  --reask-interval SECONDS  "ReAskSecondsInterval": when an offered update
                            may be offered again (0: never by time)
  --text KEY=TEXT           a text of the agent ("AutoUpdate" section): s2,
                            s3, s4, s5, s11 to s17, s21 to s25, s31 to s35;
                            repeat for more. s2, s11 to s17 and s21 to s24
                            have no built-in wording: those not given are
                            written in English (inspect shows them), and
                            none of them may be empty
  --buttons LIST            "BtnText": |OK|Cancel|Yes|No|Abort|Retry|Ignore|
  --error-title TEXT
  --confirm-title TEXT
  --attention-title TEXT    "Error", "Confirm", "Attention": box titles
  --charset N               "CharSet" (177 and 178 read right to left)
  --font-name NAME          "FontName" (default Tahoma)
  --font-size N             "FontSize" in points (default 8)
  --code-page CP            the code page of the texts (default 1252; 874,
                            1250 to 1258, or utf-8, written with its mark):
                            UTF-8 is converted to it, and a character it
                            cannot hold is refused
)";

// Appended to the whole help and to build's part, and returned alone for keygen and verify; its
// leading newline leaves a blank line after the text it follows.
const char* const kSigningHelp = R"(
Signing your publications (the Linux zelkor-pack; see README):
  zelkor-pack keygen --out BASE
      writes BASE.key (the private key, mode 0600: keep it secret, never
      pack it) and BASE.pub (the public key) of a new RSA-3072 key
  zelkor-pack build ... --sign-key KEY [--web-setup-file FULL.exe]
      puts the public key of KEY (BASE.key or BASE.pub) into the package
      (update item 5; a web installer also web item 5 and, from
      --web-setup-file, the SHA-256 of the only full installer it takes in
      web item 6). An agent (--create-agent, --auto-update-prog, or an
      installer with --agent-name, --info-file, --update-base-url or
      --update-list) or a web installer is built without a key only with
      --unsigned
  zelkor-pack info ... --sign-key BASE.key [--sign-key-pass SOURCE]
                  [--sequence N] [--expires-days D] [--product-of INSTALLER]
      signs the descriptor: the product it is for (the agent and descriptor
      names of --installer, or for an inform page of --product-of), the
      SHA-256 of --installer or --inform-file, sequence N (default: the
      time in seconds since 1970, or SOURCE_DATE_EPOCH; it must grow with
      every publication) and expiry (default 30 days from then; a negative
      D writes one that has expired). An installer without a key is refused.
      A key with a passphrase (openssl genpkey ... -aes256) is opened with
      --sign-key-pass env:VAR or file:PATH (its first line), or pass:TEXT
      (which anyone listing processes sees); there is never a prompt.
      A key in a PKCS#11 token or HSM: --sign-key 'pkcs11:token=T;object=K'
      (add ?module-path=LIBRARY.so for a token p11-kit does not know), its
      PIN given as --sign-key-pass; the token signs, through OpenSSL's
      pkcs11 engine (libengine-pkcs11-openssl)
  zelkor-pack info ... --digest-out FILE.sha256 [--sequence N] [--expires-days D]
  zelkor-pack info --attach-signature SIG --key KEY.pub --out FILE.info
      signs with a key this machine never holds: the first writes the
      descriptor without its signature and the SHA-256 to sign elsewhere
      (openssl pkeyutl -sign -inkey KEY -pkeyopt digest:sha256 -in
      FILE.sha256 -out SIG, or a token's or service's RSA PKCS#1 v1.5
      with SHA-256); the second checks SIG against the public key and
      completes the descriptor
  zelkor-pack verify (--package AGENT.exe | --key KEY) [--installed
                     FILE.original] [--now SECONDS] DESCRIPTOR [FILE]
  zelkor-pack verify --package WEBSETUP.exe FULLSETUP.exe
      checks a publication as the agent (or web installer) will:
      signature, product (with --package), sequence against the installed
      descriptor, expiry, a key in the installer's agent, the
      file's SHA-256 (FILE, or the file the descriptor names beside it) and
      token. Exit status 0 when it would be taken, 1 when refused
)";

// One command of the whole text: its usage lines, and its section up to the
// next one.
std::string PartOfPackHelp(PackCommand command) {
    // Each command's part of the whole text: from its section to the next.
    const std::string whole = kPackHelp;
    // One row per command that has a section of its own in the general text; commands without a
    // row get the whole text.
    const struct {
        PackCommand command;
        // The start of the command's first usage line; token's ends in a blank so that it does not
        // match the token-file line first.
        const char* usage;
        // The marker that opens the section, its newline included; build's opens at the general
        // paragraph on --quiet and --verbose, so build's help also carries that paragraph and the
        // exit statuses.
        const char* from;
        // The marker of the next section; the part ends at that marker's newline.
        const char* to;
    } parts[] = {
        {PackCommand::Build, "  zelkor-pack build", "\nBefore the command", "\ninspect: "},
        {PackCommand::Inspect, "  zelkor-pack inspect", "\ninspect: ", "\nextract: "},
        {PackCommand::Extract, "  zelkor-pack extract", "\nextract: ", "\ntoken: "},
        {PackCommand::Token, "  zelkor-pack token ", "\ntoken: ", "\ntoken-file: "},
        {PackCommand::TokenFile, "  zelkor-pack token-file", "\ntoken-file: ", "\ninfo: "},
    };
    for (const auto& part : parts) {
        if (part.command != command) continue;
        // The usage lines of the command: its first line and those indented
        // under it.
        size_t usage = whole.find(part.usage);
        // A missing usage marker leaves usage at npos, and find from npos gives npos too; the
        // check below catches both before substr uses them.
        size_t usageEnd = whole.find('\n', usage);
        // Extends the usage over continuation lines, each one whose first 20 characters are
        // blanks. Example for build: the line "                    [options]" starts with 20
        // blanks and is taken, while "  zelkor-pack inspect ..." starts with two and ends the
        // usage.
        while (usageEnd != std::string::npos &&
               whole.compare(usageEnd + 1, 20, std::string(20, ' ')) == 0)
            usageEnd = whole.find('\n', usageEnd + 1);
        const size_t from = whole.find(part.from);
        // Searching after the section's start keeps an earlier occurrence of the next marker from
        // ending the part. For inspect the part runs from the newline before "inspect: prints" to
        // the one before "extract: unpacks"; mentions such as "inspect of a file" or a line
        // starting "inspect --blocks" do not match, as the marker needs a line start and a colon.
        const size_t to = whole.find(part.to, from + 1);
        if (usage == std::string::npos || from == std::string::npos || to == std::string::npos)
            break;
        // Each piece keeps its last newline: the usage lines end with theirs, and the section
        // starts at the newline before its first word and ends with the one before the next
        // section's name, so the pieces join line by line. The closing note stands in for the
        // general text's final paragraph, which no section reaches.
        return "Usage:\n" + whole.substr(usage, usageEnd + 1 - usage) +
               whole.substr(from, to + 1 - from) +
               "\nNumbers are decimal, or hexadecimal after 0x. Options take their value as\n"
               "the next argument or after \"=\". zelkor-pack --help shows every command.\n";
    }
    // Reached for a command without a row, or when a marker was not found.
    return whole;
}

} // namespace

// Help, Build, Info, Original, Keygen and Verify are decided here; every other topic goes to
// PartOfPackHelp, which gives the whole general text for a topic it has no row for.
std::string HelpText(PackCommand topic) {
    switch (topic) {
    case PackCommand::Help:
        // The full help: the general text, then the signing section after a blank line.
        return std::string(kPackHelp) + kSigningHelp;
    // build's signing options are told with the signing commands.
    case PackCommand::Build:
        return PartOfPackHelp(topic) + kSigningHelp;
    case PackCommand::Info:
        // Info's own text already lists its signing options, so no signing section is added.
        return kInfoHelp;
    case PackCommand::Original:
        return kOriginalHelp;
    case PackCommand::Keygen:
    // keygen and verify have usage lines in the general text but no section of their own there;
    // both are described in the signing section, which is their help.
    case PackCommand::Verify:
        return kSigningHelp;
    default:
        return PartOfPackHelp(topic);
    }
}

std::string PackVersionText() {
    // The macro is joined to a std::string, so it has to be defined as a quoted string.
    return std::string("zelkor-pack ") + ZELKOR_PACK_VERSION;
}

} // namespace zelkor
