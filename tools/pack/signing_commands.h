// The signing side of zelkor-pack: "keygen", "verify", the key options of
// "build" and "info", and what "inspect" says about a package's key.
#pragma once

#include <string>
#include <vector>

#include "console.h"
#include "option_table.h"
#include "options.h"
#include "package/file_info.h"

namespace zelkor {

bool ParseKeygen(const std::vector<std::string>& args, PackCommandLine* out, std::string* error);
int RunKeygen(const PackCommandLine& line, Console& console);
bool ParseVerify(const std::vector<std::string>& args, PackCommandLine* out, std::string* error);
int RunVerify(const PackCommandLine& line, Console& console);

// info's signing options, in info's table; checked together once read.
void AddPublicationOptions(OptionTable* table, PublicationSigning* signing);
bool CheckPublicationOptions(const ParsedArguments& parsed, const PublicationSigning& signing,
                             std::string* error);
// info with --sign-key or --digest-out: the descriptor made in memory,
// signed (or its digest written) and written once.
int RunSignedInfo(const PackCommandLine& line, Console& console);
// info --attach-signature SIG --key KEY.pub --out FILE.info.
int RunAttachSignature(const PackCommandLine& line, Console& console);

// Puts the public key into update item 5 (and web item 5, with the full
// installer's SHA-256 in web item 6). An agent or a web installer runs code
// that it downloads: without a key it is built only when --unsigned asks.
// `refused` tells a key or file that cannot be read from a wrong command line.
bool ApplyBuildSigning(const BuildSigning& signing, BuildOptions* build, std::string* error,
                       bool* refused);

// inspect: "PublisherKey: ..." lines, and what an unsigned agent or web
// installer risks.
std::string SigningReport(const TGFileInfo& info);

} // namespace zelkor
