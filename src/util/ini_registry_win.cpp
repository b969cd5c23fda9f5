/*
 * Implements the settings reads and writes on Windows. Each call converts its texts with
 * SystemText, uses PickCall to choose the ANSI or the wide function, and turns wide results back
 * into program text through FromSystem. Registry reads open the key for reading, query into a
 * fixed buffer and pass the raw bytes to ConvertRegistryValue. INI values travel as text through
 * the private profile functions, with integers parsed by ParseSwitchInt. No state is kept between
 * calls.
 */
#include "util/ini_registry.h"

#include <windows.h>

#include "util/switches.h"
#include "util/system_text.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

constexpr DWORD kRegistryReadAccess = 0x20019; // KEY_READ
constexpr DWORD kValueBufferSize = 10241;
constexpr DWORD kNameBufferSize = 256;

// The predefined keys are sign-extended handle values.
HKEY RootKey(uint32_t root) {
    // Going through LONG sign-extends on 64-bit builds: 0x80000002 becomes 0xFFFFFFFF80000002, the
    // handle value of the local machine root.
    return reinterpret_cast<HKEY>(ULONG_PTR(LONG(root)));
}

using NameQuery = BOOL(WINAPI*)(LPSTR, LPDWORD);

// A text the wide call returned, `bytes` long, as a program text.
Text FromSystem(const Text& data, size_t bytes) {
    // An ANSI result is one byte per character; a wide one has two bytes per character, so 10
    // bytes give 5 characters.
    if (!UsesWideCalls()) return data.substr(0, bytes);
    return TextFromWide(reinterpret_cast<const wchar_t*>(data.data()), int(bytes / 2));
}

template <typename Wide> Text QueryName(NameQuery ansi, Wide wide) {
    // The buffer has room for wide characters, and the size passed leaves one character free for
    // the NUL.
    Text name(kNameBufferSize * sizeof(wchar_t), '\0');
    DWORD size = kNameBufferSize - 1;
    if (!PickCall(ansi, wide)(&name[0], &size)) return Text();
    // The whole buffer is converted, and c_str makes TrimControl stop at the first NUL, which
    // drops the unused tail.
    return TrimControl(FromSystem(name, name.size()).c_str());
}

} // namespace

Text RegReadText(const Text& keyPath, const Text& valueName, const Text& defaultValue) {
    const RegistryPath path = SplitRegistryPath(keyPath);
    HKEY opened = nullptr;
    const SystemText subKey(path.subKey);
    if (PickCall(RegOpenKeyExA, RegOpenKeyExW)(RootKey(path.root), subKey, 0, kRegistryReadAccess,
                                               &opened) != ERROR_SUCCESS)
        return defaultValue;
    const RegistryKey key(opened);
    Text data(kValueBufferSize, '\0');
    DWORD type = 0;
    DWORD size = kValueBufferSize;
    const SystemText name(valueName);
    // A failed query, or a value that does not fit the buffer, gives the caller's default.
    if (PickCall(RegQueryValueExA, RegQueryValueExW)(key.Get(), name, nullptr, &type,
                                                     reinterpret_cast<BYTE*>(&data[0]),
                                                     &size) != ERROR_SUCCESS ||
        size > kValueBufferSize)
        return defaultValue;
    // Only string types go through the wide conversion; DWORD and binary data keep their raw
    // bytes.
    const bool isText = type == REG_SZ || type == REG_EXPAND_SZ || type == REG_MULTI_SZ;
    return ConvertRegistryValue(type, isText ? FromSystem(data, size) : data.substr(0, size));
}

Text IniReadText(const Text& file, const Text& section, const Text& key, const Text& defaultValue) {
    // Sized in bytes for kValueBufferSize wide characters, because the profile call counts
    // characters.
    Text value(kValueBufferSize * sizeof(wchar_t), '\0');
    const SystemText systemSection(section);
    const SystemText systemKey(key);
    const SystemText systemDefault(defaultValue);
    const SystemText systemFile(file);
    const DWORD length = PickCall(GetPrivateProfileStringA, GetPrivateProfileStringW)(
        systemSection, systemKey, systemDefault, &value[0], kValueBufferSize, systemFile);
    // The returned length counts characters without the NUL, so the wide case doubles it to bytes.
    return FromSystem(value, UsesWideCalls() ? length * sizeof(wchar_t) : length);
}

int64_t IniReadInt(const Text& file, const Text& section, const Text& key, int64_t defaultValue) {
    int64_t value = 0;
    // The default is passed as text, so a missing key parses back to it; stored text that
    // ParseSwitchInt rejects also gives the default.
    return ParseSwitchInt(IniReadText(file, section, key, IntToText(defaultValue)), value)
               ? value
               : defaultValue;
}

bool IniWriteText(const Text& file, const Text& section, const Text& key, const Text& value) {
    const SystemText systemSection(section);
    const SystemText systemKey(key);
    const SystemText systemValue(value);
    const SystemText systemFile(file);
    return PickCall(WritePrivateProfileStringA, WritePrivateProfileStringW)(
               systemSection, systemKey, systemValue, systemFile) != 0;
}

bool IniWriteInt(const Text& file, const Text& section, const Text& key, int64_t value) {
    return IniWriteText(file, section, key, IntToText(value));
}

bool IsWindowsNT() {
    return UsesWideCalls(); // the NT family is the one with the wide functions
}

Text WindowsVersionKey() {
    return WindowsVersionKeyFor(IsWindowsNT());
}

Text GetLoggedOnUserName() {
    return QueryName(GetUserNameA, GetUserNameW);
}

Text GetComputerNameText() {
    return QueryName(GetComputerNameA, GetComputerNameW);
}

Text GetRegisteredOwner() {
    // When the registry has no owner, the logged-on user's name is used instead.
    return TrimControl(RegReadText(WindowsVersionKey(), "RegisteredOwner", GetLoggedOnUserName()));
}

Text GetRegisteredOrganization() {
    return TrimControl(RegReadText(WindowsVersionKey(), "RegisteredOrganization", Text()));
}

Text GetAccountDomain(const Text& account) {
    DWORD sidSize = 0;
    DWORD domainSize = 0;
    SID_NAME_USE use;
    const SystemText name(account);
    const auto lookup = PickCall(LookupAccountNameA, LookupAccountNameW);
    // The first call only asks for the buffer sizes.
    lookup(nullptr, name, nullptr, &sidSize, nullptr, &domainSize, &use);
    // A SID size of zero means the account was not found.
    if (sidSize == 0) return Text();
    // A text holds the SID's bytes: no vector code only for this buffer.
    Text sid(sidSize, '\0');
    Text domain((domainSize + 1) * sizeof(wchar_t), '\0');
    DWORD domainLength = domainSize + 1;
    if (!lookup(nullptr, name, &sid[0], &sidSize, &domain[0], &domainLength, &use)) return Text();
    // After success the length counts characters without the NUL.
    return FromSystem(domain, UsesWideCalls() ? domainLength * sizeof(wchar_t) : domainLength);
}

Text GetUserDomain() {
    return GetAccountDomain(GetLoggedOnUserName());
}

} // namespace zelkor
