/*
 * Reads a folder's link state, owner and allowing access entries through an open handle into
 * FolderSecurity. It also reads the current user's identifier for MayUseFolderNotMadeByRun.
 * Security functions are looked up by name, and their absence is reported as a platform without
 * access control. Identifiers are turned into text with SidText, bounded by the bytes known to
 * hold them.
 */
#include "setup/folder_trust.h"

#include <windows.h>
#include <aclapi.h>

#include <cstddef>

#include "util/path_calls.h"
#include "util/system_library.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

// Looked up by name: the Windows 95 family has no security functions.
using GetSecurityInfoCall = DWORD(WINAPI*)(HANDLE, SE_OBJECT_TYPE, SECURITY_INFORMATION, PSID*,
                                           PSID*, PACL*, PACL*, PSECURITY_DESCRIPTOR*);
using OpenProcessTokenCall = BOOL(WINAPI*)(HANDLE, DWORD, PHANDLE);
using GetTokenInformationCall = BOOL(WINAPI*)(HANDLE, TOKEN_INFORMATION_CLASS, LPVOID, DWORD,
                                              PDWORD);

// The descriptor the system allocated for us.
struct LocalMemory {
    PSECURITY_DESCRIPTOR memory = nullptr;
    // The owner and list pointers point into this descriptor, so they are valid only while it
    // lives.
    ~LocalMemory() { LocalFree(memory); }
};

Text SidAt(const void* sid, size_t room) {
    return SidText(static_cast<const uint8_t*>(sid), room);
}

// Walks the list within its stated size: every allowing entry counts; one
// of a kind whose identifier is not read counts as allowing anybody all.
// Sized once and cut to what was found: growing it would link a vector's
// growth code for this one list.
std::vector<AllowedAccess> ReadAllowed(const ACL* list) {
    // One slot per entry; slots left by denying or other entries are cut off at the end.
    std::vector<AllowedAccess> allowed(list->AceCount);
    size_t found = 0;
    const BYTE* entry = reinterpret_cast<const BYTE*>(list) + sizeof(ACL);
    const BYTE* end = reinterpret_cast<const BYTE*>(list) + list->AclSize;
    for (WORD i = 0; i < list->AceCount; ++i) {
        const auto* header = reinterpret_cast<const ACE_HEADER*>(entry);
        // An entry that overruns the stated size stops the walk. So does a declared size below the
        // header, which would otherwise never advance.
        if (end - entry < LONG(sizeof(ACE_HEADER)) || header->AceSize < sizeof(ACE_HEADER) ||
            end - entry < header->AceSize)
            break;
        const bool inheritOnly = header->AceFlags & INHERIT_ONLY_ACE;
        const BYTE type = header->AceType;
        if (type == ACCESS_ALLOWED_ACE_TYPE || type == ACCESS_ALLOWED_CALLBACK_ACE_TYPE) {
            const auto* ace = reinterpret_cast<const ACCESS_ALLOWED_ACE*>(entry);
            const size_t sidOffset = offsetof(ACCESS_ALLOWED_ACE, SidStart);
            // An entry too short for an identifier yields empty text. That text never matches a
            // trusted identifier, so its rights count against the folder.
            const Text sid = header->AceSize > sidOffset
                                 ? SidAt(&ace->SidStart, header->AceSize - sidOffset)
                                 : Text();
            allowed[found++] = {sid, ace->Mask, inheritOnly};
        } else if (type == ACCESS_ALLOWED_OBJECT_ACE_TYPE ||
                   type == ACCESS_ALLOWED_CALLBACK_OBJECT_ACE_TYPE) {
            // Object entries are not parsed: an empty identifier with every right makes the folder
            // untrusted.
            allowed[found++] = {Text(), 0xFFFFFFFFu, inheritOnly};
        }
        entry += header->AceSize;
    }
    allowed.erase(allowed.begin() + ptrdiff_t(found), allowed.end());
    return allowed;
}

} // namespace

FolderSecurity ReadFolderSecurity(const Text& path, void* folder) {
    FolderSecurity security;
    BY_HANDLE_FILE_INFORMATION information;
    const DWORD byName = PathAttributes(path);
    // Both the name and the handle must be readable; otherwise the result stays Unreadable.
    if (byName == INVALID_FILE_ATTRIBUTES || !GetFileInformationByHandle(folder, &information))
        return security;
    // A reparse point seen through either the handle or the name marks the folder as a link.
    security.isLink = (information.dwFileAttributes | byName) & FILE_ATTRIBUTE_REPARSE_POINT;
    const auto getSecurityInfo =
        reinterpret_cast<GetSecurityInfoCall>(GetProcFromLibrary(kAdvapi32Name, "GetSecurityInfo"));
    PSID owner = nullptr;
    PACL list = nullptr;
    LocalMemory descriptor;
    // A missing function is treated like the not-implemented result.
    const DWORD error =
        getSecurityInfo ? getSecurityInfo(folder, SE_FILE_OBJECT,
                                          OWNER_SECURITY_INFORMATION | DACL_SECURITY_INFORMATION,
                                          &owner, nullptr, &list, nullptr, &descriptor.memory)
                        : ERROR_CALL_NOT_IMPLEMENTED;
    if (error == ERROR_CALL_NOT_IMPLEMENTED) {
        security.kind = FolderSecurityKind::NoAccessControl;
        return security;
    }
    // Any other failure, or no owner, leaves the kind Unreadable, which MayUseFolderNotMadeByRun
    // refuses.
    if (error != ERROR_SUCCESS || !owner) return security;
    security.kind = FolderSecurityKind::Read;
    // An identifier holds at most 15 sub-authorities: 68 bytes.
    security.owner = SidAt(owner, 68);
    // A null list means no access list at all, not an empty one.
    security.hasAccessList = list != nullptr;
    if (list) security.allowed = ReadAllowed(list);
    return security;
}

Text CurrentUserSid() {
    const auto openProcessToken = reinterpret_cast<OpenProcessTokenCall>(
        GetProcFromLibrary(kAdvapi32Name, "OpenProcessToken"));
    const auto getTokenInformation = reinterpret_cast<GetTokenInformationCall>(
        GetProcFromLibrary(kAdvapi32Name, "GetTokenInformation"));
    HANDLE opened = nullptr;
    // Any failure gives an empty identifier, so then only SYSTEM and the administrators count as
    // trusted.
    if (!openProcessToken || !getTokenInformation ||
        !openProcessToken(GetCurrentProcess(), TOKEN_QUERY, &opened))
        return Text();
    const KernelHandle token(opened);
    // TOKEN_USER and the identifier it points to.
    union {
        TOKEN_USER user;
        // The buffer holds both TOKEN_USER and the identifier it points to. An identifier too
        // large for it makes the call fail.
        BYTE bytes[128];
    } buffer;
    DWORD size = 0;
    if (!getTokenInformation(token.Get(), TokenUser, &buffer, sizeof buffer, &size)) return Text();
    const BYTE* sid = static_cast<const BYTE*>(buffer.user.User.Sid);
    // The identifier must lie inside the buffer; SidText may read only up to the buffer's end.
    if (sid < buffer.bytes || sid >= buffer.bytes + sizeof buffer.bytes) return Text();
    return SidAt(sid, size_t(buffer.bytes + sizeof buffer.bytes - sid));
}

} // namespace zelkor
