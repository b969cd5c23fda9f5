/*
 * Tests the rule that decides whether a folder the setup run did not create may still be used, and
 * the conversion of binary security identifiers to text. Folder builds a readable FolderSecurity
 * with an owner and allow entries. The first test runs a table of such folders through
 * MayUseFolderNotMadeByRun for kUser, together with links, missing or unreadable access lists and
 * a platform without owners. The second test feeds byte arrays to SidText and expects an empty
 * text whenever the bytes are too few or absent.
 */
#include <gtest/gtest.h>

#include "setup/folder_trust.h"

namespace zelkor {
namespace {

// These two identifiers differ only in their last part, so the owner check has to compare the
// whole text for the "another user's" case to fail.
constexpr const char* kUser = "S-1-5-21-1-2-3-1001";
constexpr const char* kOtherUser = "S-1-5-21-1-2-3-1002";
constexpr const char* kEveryone = "S-1-1-0";
constexpr const char* kAuthenticatedUsers = "S-1-5-11";
constexpr const char* kAdministrators = "S-1-5-32-544";
constexpr const char* kSystem = "S-1-5-18";
constexpr const char* kCreatorOwner = "S-1-3-0";
constexpr uint32_t kFullControl = 0x001F01FF;
constexpr uint32_t kReadExecute = 0x001200A9;
constexpr uint32_t kCreateFolders = 0x00000004; // "append data" on a folder
constexpr uint32_t kModify = 0x001301BF;

// What the platform answers for a folder: its owner and "allow" entries.
FolderSecurity Folder(const char* owner, std::vector<AllowedAccess> allowed) {
    // Every built folder is readable and has an access list, so each case below changes only what
    // it tests; a default-constructed FolderSecurity is the "unreadable" case.
    FolderSecurity folder;
    folder.kind = FolderSecurityKind::Read;
    folder.owner = owner;
    folder.hasAccessList = true;
    folder.allowed = std::move(allowed);
    return folder;
}

TEST(FolderTrust, OnlyFoldersNobodyElseCouldHaveMadeOrChanged) {
    const std::vector<AllowedAccess> locked = {{kSystem, kFullControl, false},
                                               {kAdministrators, kFullControl, false},
                                               {kUser, kFullControl, false}};
    std::vector<AllowedAccess> readable = locked;
    // Read-and-execute for everyone keeps the folder usable, while the write, create-folders,
    // delete and access-list cases below are refused.
    readable.push_back({kEveryone, kReadExecute, false});
    // What a folder made in a drive's root by anybody takes over from it.
    const std::vector<AllowedAccess> driveRootDefaults = {{kAdministrators, kFullControl, false},
                                                          {kSystem, kFullControl, false},
                                                          {kAuthenticatedUsers, kModify, false},
                                                          {kCreatorOwner, kFullControl, true}};
    // The added entry's last field is true, marking rights that pass only to what is made inside;
    // the case expects Modify for authenticated users there not to count against the folder
    // itself, unlike the drive-root entry with the same rights and false.
    std::vector<AllowedAccess> forChildrenOnly = locked;
    forChildrenOnly.push_back({kAuthenticatedUsers, kModify, true});
    FolderSecurity link = Folder(kUser, locked);
    link.isLink = true;
    // With no access list at all everyone may do all, so even an administrators-owned folder is
    // refused.
    FolderSecurity noAccessList = Folder(kAdministrators, {});
    noAccessList.hasAccessList = false;
    // Left at its default kind this folder stands as unreadable and is refused. The
    // NoAccessControl kind below passes, but not when it is also a link.
    FolderSecurity unreadable;
    FolderSecurity noAccessControl;
    noAccessControl.kind = FolderSecurityKind::NoAccessControl;
    FolderSecurity linkWithoutAccessControl = noAccessControl;
    linkWithoutAccessControl.isLink = true;

    const struct {
        const char* what;
        FolderSecurity folder;
        bool usable;
    } cases[] = {
        {"the user's, locked", Folder(kUser, locked), true},
        {"the administrators', readable by all", Folder(kAdministrators, readable), true},
        {"SYSTEM's", Folder(kSystem, locked), true},
        {"rights for what is made inside only", Folder(kAdministrators, forChildrenOnly), true},
        {"another user's", Folder(kOtherUser, locked), false},
        {"a folder made in a drive's root", Folder(kUser, driveRootDefaults), false},
        {"everyone may write", Folder(kUser, {{kEveryone, 0x40000000, false}}), false},
        {"others may create folders", Folder(kUser, {{kOtherUser, kCreateFolders, false}}), false},
        {"others may delete it", Folder(kUser, {{kOtherUser, 0x00010000, false}}), false},
        {"others may change its access list", Folder(kUser, {{kEveryone, 0x00040000, false}}),
         false},
        {"an entry whose identifier was not read", Folder(kUser, {{"", kFullControl, false}}),
         false},
        {"a link", link, false},
        {"no access list: everyone may do all", noAccessList, false},
        {"unreadable", unreadable, false},
        {"a platform without owners", noAccessControl, true},
        {"a link on a platform without owners", linkWithoutAccessControl, false},
    };
    // Each case is judged for kUser, and its text is printed when the result differs.
    for (const auto& c : cases)
        EXPECT_EQ(MayUseFolderNotMadeByRun(c.folder, kUser), c.usable) << c.what;
    // A user whose identifier is unknown owns nothing.
    EXPECT_FALSE(MayUseFolderNotMadeByRun(Folder("", locked), ""));
    // Even the known owner with an empty caller identifier is refused, so nothing passes without
    // an identifier.
    EXPECT_FALSE(MayUseFolderNotMadeByRun(Folder(kUser, locked), ""));
}

TEST(FolderTrust, SidText) {
    const uint8_t administrators[] = {1, 2, 0, 0, 0, 0, 0, 5, 32, 0, 0, 0, 0x20, 2, 0, 0};
    EXPECT_EQ(SidText(administrators, sizeof administrators), "S-1-5-32-544");
    const uint8_t everyone[] = {1, 1, 0, 0, 0, 0, 0, 1, 0, 0, 0, 0};
    EXPECT_EQ(SidText(everyone, sizeof everyone), "S-1-1-0");
    // The last value here must print as unsigned 4294967295, never as a negative number.
    const uint8_t large[] = {1, 1, 0, 0, 0, 0, 0, 5, 0xFF, 0xFF, 0xFF, 0xFF};
    EXPECT_EQ(SidText(large, sizeof large), "S-1-5-4294967295");
    // Fewer bytes than its count of sub-authorities says: no identifier.
    EXPECT_EQ(SidText(administrators, sizeof administrators - 1), "");
    // A length of 7 and a null pointer also give an empty text.
    EXPECT_EQ(SidText(administrators, 7), "");
    EXPECT_EQ(SidText(nullptr, 16), "");
}

} // namespace
} // namespace zelkor
