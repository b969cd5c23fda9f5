/*
 * Binds the WinINet entries by name when first used and calls them through typed function
 * pointers. Each wrapper asks Bound for its slot in the process-wide WinINetEntries. Bound fills
 * an empty slot through GetWinINetProc, which loads the library into WinINetLibrary() when it is
 * first needed. A wrapper whose entry is missing calls nothing and returns false or null.
 * ForgetWinINetEntries empties every slot, so the next call looks its entry up again.
 */
#include "net/wininet_calls.h"

#include "net/wininet_library.h"
#include "util/system_library.h"

namespace zelkor {
namespace {

// The library name passed to LoadSystemLibrary when the library is first needed.
constexpr const char* kWinINetName = "WinINet.dll";

using GetConnectedStateCall = BOOL(WINAPI*)(LPDWORD, DWORD);
using OpenCall = HINTERNET(WINAPI*)(LPCSTR, DWORD, LPCSTR, LPCSTR, DWORD);
using CrackUrlCall = BOOL(WINAPI*)(LPCSTR, DWORD, DWORD, LPURL_COMPONENTSA);
using ConnectCall = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, INTERNET_PORT, LPCSTR, LPCSTR, DWORD,
                                       DWORD, DWORD_PTR);
using OpenRequestCall = HINTERNET(WINAPI*)(HINTERNET, LPCSTR, LPCSTR, LPCSTR, LPCSTR, LPCSTR*,
                                           DWORD, DWORD_PTR);
using SendRequestCall = BOOL(WINAPI*)(HINTERNET, LPCSTR, DWORD, LPVOID, DWORD);
using ReadFileCall = BOOL(WINAPI*)(HINTERNET, LPVOID, DWORD, LPDWORD);
using QueryInfoCall = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, LPDWORD, LPDWORD);
using CloseHandleCall = BOOL(WINAPI*)(HINTERNET);
using SetOptionCall = BOOL(WINAPI*)(HINTERNET, DWORD, LPVOID, DWORD);

// Process-wide: one remembered address per entry, 0 until found.
struct WinINetEntries {
    FARPROC getConnectedState = nullptr;
    FARPROC open = nullptr;
    FARPROC crackUrl = nullptr;
    FARPROC connect = nullptr;
    FARPROC openRequest = nullptr;
    FARPROC sendRequest = nullptr;
    FARPROC readFile = nullptr;
    FARPROC queryInfo = nullptr;
    FARPROC closeHandle = nullptr;
    FARPROC setOption = nullptr;
};

WinINetEntries& Entries() {
    // Built on the first call and shared by every wrapper in the process.
    static WinINetEntries entries;
    return entries;
}

// A found address is kept; a missing one is asked for again next time.
template <typename Call> Call Bound(FARPROC& slot, const char* entryName) {
    // A missing entry leaves the slot null, so each later call tries the lookup again, and a later
    // success is kept.
    if (!slot) slot = GetWinINetProc(WinINetLibrary(), kWinINetName, entryName);
    // A null slot yields a null Call, which every wrapper tests before calling.
    return reinterpret_cast<Call>(reinterpret_cast<void*>(slot));
}

} // namespace

FARPROC GetWinINetProc(Library& library, const char* libraryName, const char* entryName) {
    // The library is loaded only while `library` is empty, so repeated lookups share one load.
    if (!library) library.Reset(LoadSystemLibrary(libraryName));
    if (!library) return nullptr;
    return GetProcAddress(library.Get(), entryName);
}

void ForgetWinINetEntries() {
    // Assigning a fresh value sets every slot back to null in one step.
    Entries() = WinINetEntries();
}

bool WinINetGetConnectedState(DWORD& flags) {
    const auto call =
        Bound<GetConnectedStateCall>(Entries().getConnectedState, "InternetGetConnectedState");
    // The second argument is reserved and passed as 0; the state flags land in `flags`, and false
    // also covers a missing entry.
    return call && call(&flags, 0);
}

HINTERNET WinINetOpen(const char* agent) {
    const auto call = Bound<OpenCall>(Entries().open, "InternetOpenA");
    // With preconfigured access the proxy arguments must be null.
    return call ? call(agent, INTERNET_OPEN_TYPE_PRECONFIG, nullptr, nullptr, 0) : nullptr;
}

bool WinINetCrackUrl(const Text& url, UrlParts& parts) {
    const auto call = Bound<CrackUrlCall>(Entries().crackUrl, "InternetCrackUrlA");
    if (!call) return false;
    // Lengths without buffers: the parts are pointed out within `url`.
    URL_COMPONENTSA found{};
    found.dwStructSize = sizeof found;
    found.dwHostNameLength = 1;
    found.dwUrlPathLength = 1;
    found.dwExtraInfoLength = 1;
    // Any scheme other than http or https fails here, as does a URL without a host.
    if (!call(url.c_str(), DWORD(url.size()), 0, &found) || !found.lpszHostName ||
        found.dwHostNameLength == 0 ||
        (found.nScheme != INTERNET_SCHEME_HTTP && found.nScheme != INTERNET_SCHEME_HTTPS))
        return false;
    parts.host.assign(found.lpszHostName, found.dwHostNameLength);
    // The call fills nPort, using the scheme's default when the URL names no port.
    parts.port = found.nPort;
    parts.secure = found.nScheme == INTERNET_SCHEME_HTTPS;
    parts.object.clear();
    // The object is the path followed by the query, so the query reaches the request.
    if (found.lpszUrlPath) parts.object.assign(found.lpszUrlPath, found.dwUrlPathLength);
    if (found.lpszExtraInfo) parts.object.append(found.lpszExtraInfo, found.dwExtraInfoLength);
    if (parts.object.empty()) parts.object = "/";
    return true;
}

HINTERNET WinINetConnect(HINTERNET internet, const UrlParts& parts) {
    const auto call = Bound<ConnectCall>(Entries().connect, "InternetConnectA");
    return call ? call(internet, parts.host.c_str(), parts.port, nullptr, nullptr,
                       INTERNET_SERVICE_HTTP, 0, 0)
                : nullptr;
}

HINTERNET WinINetOpenRequest(HINTERNET connection, const UrlParts& parts, DWORD flags) {
    const auto call = Bound<OpenRequestCall>(Entries().openRequest, "HttpOpenRequestA");
    if (!call) return nullptr;
    // The secure flag follows the scheme, so https works whatever `flags` the caller passed.
    return call(connection, "GET", parts.object.c_str(), nullptr, nullptr, nullptr,
                flags | (parts.secure ? INTERNET_FLAG_SECURE : 0), 0);
}

bool WinINetSendRequest(HINTERNET request, const Text& headers) {
    const auto call = Bound<SendRequestCall>(Entries().sendRequest, "HttpSendRequestA");
    // An empty header text is passed as null, and its length of 0 then matches.
    return call && call(request, headers.empty() ? nullptr : headers.c_str(), DWORD(headers.size()),
                        nullptr, 0);
}

bool WinINetReadFile(HINTERNET file, void* buffer, DWORD toRead, DWORD& read) {
    // Cleared first, so a caller reads 0 bytes even when the entry is missing.
    read = 0;
    const auto call = Bound<ReadFileCall>(Entries().readFile, "InternetReadFile");
    return call && call(file, buffer, toRead, &read);
}

bool WinINetQueryInfo(HINTERNET request, DWORD infoLevel, void* buffer, DWORD& length) {
    const auto call = Bound<QueryInfoCall>(Entries().queryInfo, "HttpQueryInfoA");
    return call && call(request, infoLevel, buffer, &length, nullptr);
}

bool WinINetCloseHandle(HINTERNET handle) {
    const auto call = Bound<CloseHandleCall>(Entries().closeHandle, "InternetCloseHandle");
    return call && call(handle);
}

bool WinINetSetOption(HINTERNET handle, DWORD option, DWORD value) {
    const auto call = Bound<SetOptionCall>(Entries().setOption, "InternetSetOptionA");
    // The option value is passed by address with its size, as a DWORD option expects.
    return call && call(handle, option, &value, sizeof value);
}

// Takes an untyped handle, so it can serve where only a void pointer is at hand.
void CloseInternetHandle(void* handle) {
    WinINetCloseHandle(HINTERNET(handle));
}

} // namespace zelkor
