// The command line of zelkor-pack.
#pragma once

#include <map>
#include <string>
#include <vector>

#include "code_page.h"
#include "option_numbers.h"
#include "option_table.h"
#include "output_guard.h"
#include "package_builder.h"
#include "version_resource.h"
#include "volume_layout.h"

namespace zelkor {

enum class PackCommand {
    Help,
    Version,
    Build,
    Inspect,
    Extract,
    Token,
    TokenFile,
    Info,
    Original,
    Keygen,
    Verify
};

// How much a command prints: --quiet (errors and warnings only) or
// --verbose (a line per file).
struct OutputStyle {
    bool quiet = false;
    bool verbose = false;
};

// Bytes to add after the logical end: a file's content, or `count` filler
// bytes when `file` is empty.
struct AppendPiece {
    std::string file;
    uint64_t count = 0;
};

// build's key: --sign-key puts its public part into the package.
struct BuildSigning {
    std::string keyFile;         // --sign-key
    std::string keyPass;         // --sign-key-pass: where its passphrase is
    bool unsignedWanted = false; // --unsigned
    std::string webSetupFile;    // --web-setup-file: the full installer to pin
};

struct BuildOptions {
    // Empty: the installed stub (DefaultStubPath).
    std::string stubPath;
    std::string outPath;
    std::string languageListFile;
    // A language file ([language] sections of key=value lines).
    std::string languagesFile;
    std::string updateListFile;
    std::string webListFile;
    // Item options by index; items not given keep their defaults.
    std::map<int, std::string> updateItems;
    std::map<int, std::string> webItems;
    // Clear token texts, scrambled into update and web item 3.
    std::string agentTokenText;
    std::string webTokenText;
    std::vector<AppendPiece> appends;
    // Files and folders to pack (PATH or PATH=NAME), and the run entry.
    std::vector<std::string> adds;
    std::string run;
    // An installer without a run entry (for tests: the stub ends it with
    // 1603).
    bool noRunEntry = false;
    // The code page of every text written into the package.
    unsigned codePage = kDefaultCodePage;
    LayoutOptions layout;
    // Branding of the installer's stub image.
    std::string iconPath;
    // A command that signs the finished installer (Authenticode) before it
    // takes its name: {in} the file, {out} where the signed one goes.
    std::string authenticodeCommand;
    // The product's name in the stub's own texts (window title, questions).
    std::string title;
    VersionStrings versionInfo;
    bool fileCountGiven = false;
    // A private key among the packed files is refused unless asked for.
    bool allowPrivateKey = false;
    // A run entry that Windows would not start is refused unless asked for.
    bool runAnyway = false;
    // The files the signing options read (--sign-key, --web-setup-file),
    // which the output may not replace either.
    std::vector<CommandInput> signingInputs;
    BuildSigning signing;
    // Trailer fields and switches; the lists and blocks are filled later.
    PackageDescription package;
};

// `token-file`: the page comes from a file or is given as text.
struct TokenFileOptions {
    unsigned codePage = kDefaultCodePage;
    std::string token;
    std::string outPath;
    bool scramble = false;
    std::string url;
    std::string pageFile;
    std::string pageText;
};

// One key of an update descriptor, in the order given.
struct DescriptorEntry {
    std::string section;
    std::string key;
    std::string value;
    std::string option; // that gave it, for messages
};

// info and original: the descriptor's keys, and the files whose names and
// sizes it records.
struct DescriptorOptions {
    std::string outPath;
    unsigned codePage = kDefaultCodePage;
    std::vector<DescriptorEntry> entries;
    std::string installerFile, installerName, installerSize;
    std::string informFile, informName, informSize;
    bool stampGiven = false;
    bool versionGiven = false;
};

// info's signature: made here with --sign-key, or elsewhere from the
// digest of --digest-out and joined later with --attach-signature.
struct PublicationSigning {
    std::string keyFile;   // --sign-key
    std::string keyPass;   // --sign-key-pass
    std::string digestOut; // --digest-out
    std::string productOf; // --product-of
    bool sequenceGiven = false;
    int64_t sequence = 0;
    bool daysGiven = false;
    int64_t days = 0;
    std::string attachSignature; // --attach-signature SIG
    std::string publicKey;       // its --key
};

struct VerifyOptions {
    std::string packagePath;   // --package
    std::string keyFile;       // --key
    std::string installedPath; // --installed
    bool nowGiven = false;
    int64_t now = 0;
    // DESCRIPTOR [FILE], or a web installer's FULLSETUP.exe.
    std::vector<std::string> operands;
};

struct PackCommandLine {
    PackCommand command = PackCommand::Help;
    // For Help: the command whose help was asked for (Help: all of it).
    PackCommand helpTopic = PackCommand::Help;
    OutputStyle style;
    BuildOptions build;
    std::string inspectPath;
    bool inspectBlocks = false;
    bool inspectShowTokens = false;
    // Inflates every block, so that a zlib check value is checked too.
    bool inspectVerify = false;
    std::string extractPackage;
    std::string extractDestination;
    // The code page of the stored names, for extract and inspect.
    unsigned namesCodePage = kDefaultCodePage;
    std::string tokenText;
    unsigned tokenCodePage = kDefaultCodePage;
    TokenFileOptions tokenFile;
    DescriptorOptions descriptor;
    PublicationSigning publication;
    std::string keygenBase;
    VerifyOptions verify;
};

// The command's own options (args[0] is its name), each parsed against
// the command's table into `out`; false with the usage error.
bool ParseBuild(const std::vector<std::string>& args, PackCommandLine* out, std::string* error);
bool ParseInspect(const std::vector<std::string>& args, PackCommandLine* out, std::string* error);
bool ParseExtract(const std::vector<std::string>& args, PackCommandLine* out, std::string* error);
bool ParseToken(const std::vector<std::string>& args, PackCommandLine* out, std::string* error);
bool ParseTokenFile(const std::vector<std::string>& args, PackCommandLine* out, std::string* error);

// Global options before the command (--quiet, --verbose): taken off `args`
// into `style`.
void TakeGlobalOptions(std::vector<std::string>* args, OutputStyle* style);

// The help of the command being parsed, when asked for.
bool AsksForHelp(const ParsedArguments& parsed, PackCommandLine* out);

} // namespace zelkor
