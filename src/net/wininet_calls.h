// The WinINet entries the program uses, bound by name on first use. While an
// entry cannot be found its wrapper calls nothing and yields 0 (false or a
// null handle), so machines without WinINet simply cannot connect.
#pragma once

#include <windows.h>
#include <wininet.h>

#include "util/text.h"
#include "util/win_handles.h"

namespace zelkor {

// Loads the library into `library` when it is not loaded yet, then looks
// the entry up; 0 when either fails.
FARPROC GetWinINetProc(Library& library, const char* libraryName, const char* entryName);
// UnloadWinINet calls this before freeing the library: the remembered
// addresses die with it.
void ForgetWinINetEntries();

bool WinINetGetConnectedState(DWORD& flags);
// Preconfigured access, no proxy or bypass list, no flags.
HINTERNET WinINetOpen(const char* agent);
// The parts of an http or https URL; false for anything else.
struct UrlParts {
    Text host;
    INTERNET_PORT port = 0;
    bool secure = false;
    Text object; // path and query
};
bool WinINetCrackUrl(const Text& url, UrlParts& parts);
HINTERNET WinINetConnect(HINTERNET internet, const UrlParts& parts);
// A GET of the object, not sent yet; context 0.
HINTERNET WinINetOpenRequest(HINTERNET connection, const UrlParts& parts, DWORD flags);
// `headers` may be empty.
bool WinINetSendRequest(HINTERNET request, const Text& headers);
bool WinINetReadFile(HINTERNET file, void* buffer, DWORD toRead, DWORD& read);
bool WinINetQueryInfo(HINTERNET request, DWORD infoLevel, void* buffer, DWORD& length);
bool WinINetCloseHandle(HINTERNET handle);
// A DWORD option (a time-out) of a handle.
bool WinINetSetOption(HINTERNET handle, DWORD option, DWORD value);

} // namespace zelkor
