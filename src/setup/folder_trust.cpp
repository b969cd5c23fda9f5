/*
 * Decides from read-in ownership and access entries whether a folder the run did not make may be
 * used. It also renders a security identifier's raw bytes as text for those comparisons.
 */
#include "setup/folder_trust.h"

namespace zelkor {
namespace {

constexpr const char* kSystemSid = "S-1-5-18";
constexpr const char* kAdministratorsSid = "S-1-5-32-544";
// Stands for whoever owns the folder, trusted only with a trusted owner.
constexpr const char* kOwnerRightsSid = "S-1-3-4";

bool IsTrustedSid(const Text& sid, const Text& userSid) {
    // An empty user identifier matches nothing, so an unknown user leaves only SYSTEM and the
    // administrators trusted.
    return sid == kSystemSid || sid == kAdministratorsSid || (!userSid.empty() && sid == userSid);
}

} // namespace

bool MayUseFolderNotMadeByRun(const FolderSecurity& folder, const Text& userSid) {
    if (folder.isLink) return false;
    if (folder.kind == FolderSecurityKind::NoAccessControl) return true;
    // A missing access list fails here, because without one everyone may change the folder.
    if (folder.kind != FolderSecurityKind::Read || !folder.hasAccessList ||
        !IsTrustedSid(folder.owner, userSid))
        return false;
    // Inherit-only entries are skipped because they do not apply to the folder itself. The
    // owner-rights entry passes because the owner was already found trusted.
    for (const AllowedAccess& entry : folder.allowed)
        if (!entry.inheritOnly && (entry.rights & kFolderChangeRights) &&
            !IsTrustedSid(entry.sid, userSid) && entry.sid != kOwnerRightsSid)
            return false;
    return true;
}

Text SidText(const uint8_t* sid, size_t size) {
    // Revision, count of sub-authorities, a 48-bit big-endian authority,
    // then the sub-authorities, 32-bit little-endian.
    if (!sid || size < 8 || size < 8 + size_t(sid[1]) * 4) return Text();
    uint64_t authority = 0;
    for (int i = 2; i < 8; ++i)
        authority = authority << 8 | sid[i];
    Text text = "S";
    // Index -2 prints the revision and -1 the authority; 0 onward print the sub-authorities.
    for (int i = -2; i < sid[1]; ++i) {
        const uint8_t* part = sid + 8 + i * 4;
        text += '-';
        text += UIntToText(i == -2   ? sid[0]
                           : i == -1 ? authority
                                     : uint32_t(part[0]) | uint32_t(part[1]) << 8 |
                                           uint32_t(part[2]) << 16 | uint32_t(part[3]) << 24);
    }
    return text;
}

} // namespace zelkor
