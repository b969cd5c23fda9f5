// The signing side of zelkor-pack: "keygen", "verify", the key options of
// "build" and "info", and what "inspect" says about a package's key.
#pragma once

#include <cstdio>
#include <string>
#include <vector>

#include "options.h"
#include "package/file_info.h"

namespace zelkor {

struct BuildSigning {
    std::string keyFile;         // --sign-key
    std::string keyPass;         // --sign-key-pass: where its passphrase is
    bool unsignedWanted = false; // --unsigned
    std::string webSetupFile;    // --web-setup-file: the full installer to pin
};

// "keygen", "verify", and "info" with --sign-key.
bool IsSigningCommand(const std::vector<std::string>& args);
int RunSigningCommand(const std::vector<std::string>& args, const OutputStyle& style,
                      std::FILE* out, std::FILE* err);

// For "build": takes its signing options out of `args`.
bool TakeBuildSigning(std::vector<std::string>* args, BuildSigning* signing, std::string* error);
// Puts the public key into update item 5 (and web item 5, with the full
// installer's SHA-256 in web item 6). An agent or a web installer runs code
// that it downloads: without a key it is built only when --unsigned asks.
// `refused` tells a key or file that cannot be read from a wrong command line.
bool ApplyBuildSigning(const BuildSigning& signing, BuildOptions* build, std::string* error,
                       bool* refused);

// inspect: "PublisherKey: ..." lines, and what an unsigned agent or web
// installer risks.
std::string SigningReport(const TGFileInfo& info);

// The builder's help on these commands.
const char* SigningHelpText();

} // namespace zelkor
