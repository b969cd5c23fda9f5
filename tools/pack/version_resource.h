// The version resource of a branded installer: what Windows shows as the
// file's product, company, description, version and copyright.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace zelkor {

// String values by their resource key, in the order given.
using VersionStrings = std::vector<std::pair<std::string, std::string>>;

// Takes one "KEY=VALUE" of --version-info: KEY is one of the resource's
// keys (ProductName, CompanyName, FileDescription, FileVersion,
// ProductVersion, LegalCopyright, LegalTrademarks, Comments, InternalName,
// OriginalFilename) in any letter case, or Version for both versions. A
// later value of a key replaces an earlier one.
bool AddVersionString(const std::string& option, VersionStrings* strings, std::string* error);

// The leading "a.b.c.d" of a version text (1 to 4 numbers up to 65535, the
// rest 0) as the two 32-bit halves of the fixed version; false without one.
bool ParseFixedVersion(const std::string& text, uint32_t* high, uint32_t* low);

// VS_VERSIONINFO with the strings in US English, Unicode (UTF-8 values
// become UTF-16). The fixed file and product versions come from
// FileVersion and ProductVersion, each standing in for the other. False
// with a reason for values that are not UTF-8, a FileVersion without
// leading numbers, or a resource beyond 64 KiB.
bool BuildVersionResource(const VersionStrings& strings, std::string* resource, std::string* error);

} // namespace zelkor
