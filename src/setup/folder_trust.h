// Whether a folder the run did not make may hold the run's files: a folder
// on a shared drive (D:\TEMP) or in a shared temporary folder may have been
// made by another user, who could then replace it, or a folder inside it,
// with a link while the run works there. The platform's answers come in;
// the decision is plain logic.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "util/text.h"

namespace zelkor {

// One "allow" entry of a folder's access list.
struct AllowedAccess {
    Text sid;         // "S-1-1-0"
    uint32_t rights;  // its access mask
    bool inheritOnly; // applies to what is made inside, not to the folder
};

enum class FolderSecurityKind {
    NoAccessControl, // the platform keeps no owners (the Windows 95 family)
    Unreadable,      // owner or access list could not be read
    Read,
};

struct FolderSecurity {
    FolderSecurityKind kind = FolderSecurityKind::Unreadable;
    bool isLink = false; // a junction or symbolic link, whatever it points to
    Text owner;
    bool hasAccessList = false; // none at all: everyone may do everything
    std::vector<AllowedAccess> allowed;
};

// Rights that let their holder put something into the folder, or move the
// folder away and another (a link) in its place: adding entries, deleting
// inside, deleting or renaming it, changing its access list or owner.
constexpr uint32_t kFolderChangeRights =
    0x0002 | 0x0004 | 0x0040 | 0x00010000 | 0x00040000 | 0x00080000 | 0x10000000 | 0x40000000;

// True only for a folder that is no link, is owned by the user, SYSTEM or
// the administrators, and that nobody else may change.
bool MayUseFolderNotMadeByRun(const FolderSecurity& folder, const Text& userSid);

// "S-1-5-32-544" from a security identifier's bytes; empty when the bytes
// are no identifier.
Text SidText(const uint8_t* sid, size_t size);

// Windows layer. `folder` is a handle opened without following links, on
// `path`; a link shows either way (Wine shows it by the name alone).
FolderSecurity ReadFolderSecurity(const Text& path, void* folder);
// The identifier of the user this process runs as; empty when unknown.
Text CurrentUserSid();

} // namespace zelkor
