#include "util/private_folder.h"

#include <windows.h>

#include "util/file_helpers.h"
#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/system_library.h"

namespace zelkor {

bool CreatePrivateFolder(const Text& path) {
    using TextToDescriptorCall = BOOL(WINAPI*)(LPCSTR, DWORD, PSECURITY_DESCRIPTOR*, PULONG);
    // Looked up by name: the Windows 95 family has no access lists.
    const auto textToDescriptor = reinterpret_cast<TextToDescriptorCall>(
        GetProcFromLibrary(kAdvapi32Name, "ConvertStringSecurityDescriptorToSecurityDescriptorA"));
    SECURITY_ATTRIBUTES attributes{sizeof attributes, nullptr, FALSE};
    // Full control for the owner, SYSTEM and the administrators; nothing
    // taken over from the parent, where everybody may write (revision 1).
    if (textToDescriptor)
        textToDescriptor("D:P(A;OICI;FA;;;OW)(A;OICI;FA;;;SY)(A;OICI;FA;;;BA)", 1,
                         &attributes.lpSecurityDescriptor, nullptr);
    ForceDirectories(FileFolderPart(path));
    const bool made = CreateFolderPath(path, &attributes);
    LocalFree(attributes.lpSecurityDescriptor);
    return made;
}

} // namespace zelkor
