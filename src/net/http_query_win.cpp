/*
 * Probes and opens HTTP GET requests through the late-bound WinINet wrappers and reads single
 * response headers from them. OpenUrlRequest builds the connection and request handles into a
 * UrlRequest, sets the stall time-outs and sends. HTTP_GetFileSize opens its own session, sends
 * with the first-byte header and combines the status, range and length answers into one size. Each
 * Query helper turns one header into a value, with a fixed fallback (-1, 0 or empty) when the
 * header is absent.
 */
#include "net/http_query.h"

#include "net/download_request.h"
#include "net/wininet_calls.h"
#include "util/trace.h"

namespace zelkor {
namespace {

// FLAG_NUMBER asks for the value as a DWORD and FLAG_SYSTEMTIME asks for it as a SYSTEMTIME, so no
// header text has to be parsed.
constexpr DWORD kContentLengthNumber = HTTP_QUERY_CONTENT_LENGTH | HTTP_QUERY_FLAG_NUMBER;
constexpr DWORD kLastModifiedTime = HTTP_QUERY_LAST_MODIFIED | HTTP_QUERY_FLAG_SYSTEMTIME;
constexpr DWORD kStatusNumber = HTTP_QUERY_STATUS_CODE | HTTP_QUERY_FLAG_NUMBER;

} // namespace

bool InternetConnected() {
    DWORD flags = 0;
    return WinINetGetConnectedState(flags);
}

bool OpenUrlRequest(HINTERNET internet, const Text& url, const Text& headers, UrlRequest& into) {
    UrlParts parts;
    if (!WinINetCrackUrl(url, parts)) return false;
    into.connection.Reset(WinINetConnect(internet, parts));
    if (!into.connection) return false;
    into.request.Reset(WinINetOpenRequest(into.connection.Get(), parts, kDownloadOpenFlags));
    if (!into.request) return false;
    // All three time-outs share the stall limit, so connecting, sending and receiving each give up
    // after the same time.
    for (DWORD option : {INTERNET_OPTION_CONNECT_TIMEOUT, INTERNET_OPTION_SEND_TIMEOUT,
                         INTERNET_OPTION_RECEIVE_TIMEOUT})
        WinINetSetOption(into.request.Get(), option, kStalledAfterMs);
    // The start tick lets a failed send be judged by elapsed time. For a limit of 20000 ms, a
    // failure after 18000 ms or more counts as timed out even without ERROR_INTERNET_TIMEOUT.
    const DWORD start = GetTickCount();
    if (WinINetSendRequest(into.request.Get(), headers)) return true;
    // Told so, or known by the clock: Wine gives a stalled answer another
    // error than the time-out.
    into.timedOut = GetLastError() == ERROR_INTERNET_TIMEOUT ||
                    GetTickCount() - start >= kStalledAfterMs - kStalledAfterMs / 10;
    // Only the request handle is closed on failure; the connection handle stays in `into`.
    into.request.Reset();
    return false;
}

int32_t HTTP_GetFileSize(const Text& url) {
    const InternetHandle internet(WinINetOpen(kProbeAgent));
    if (!internet) return -1;
    // WinINet may read an unread body to its end when the handle closes:
    // the whole file is never asked for.
    UrlRequest file;
    if (!OpenUrlRequest(internet.Get(), url, kFirstByteHeader, file)) return -1;
    const int32_t size = AnnouncedSize(QueryStatusCode(file.Get()), QueryContentRange(file.Get()),
                                       QueryContentLength(file.Get()));
    Trace() << "HTTP_GetFileSize=" << size << "  " << url << EndLine;
    return size;
}

int32_t QueryContentLength(HINTERNET request) {
    // Starts at -1, so the result stays -1 unless the query fills it.
    int32_t size = -1;
    DWORD length = sizeof size;
    WinINetQueryInfo(request, kContentLengthNumber, &size, length);
    return size;
}

uint32_t QueryLastModified(HINTERNET request) {
    SYSTEMTIME when{};
    DWORD length = sizeof when;
    FILETIME fileTime;
    WORD date = 0;
    WORD time = 0;
    if (!WinINetQueryInfo(request, kLastModifiedTime, &when, length) ||
        !SystemTimeToFileTime(&when, &fileTime) || !FileTimeToDosDateTime(&fileTime, &date, &time))
        return 0;
    // The DOS date goes in the high 16 bits and the DOS time in the low 16; 0 stands for a failure
    // at any step.
    return uint32_t(date) << 16 | time;
}

int QueryStatusCode(HINTERNET request) {
    DWORD status = 0;
    DWORD length = sizeof status;
    // A failed query answers 0, which no HTTP status uses.
    return WinINetQueryInfo(request, kStatusNumber, &status, length) ? int(status) : 0;
}

Text QueryContentRange(HINTERNET request) {
    char buffer[128];
    DWORD length = sizeof buffer;
    // A value that fills the whole buffer is treated as absent, so the result never holds more
    // than 127 bytes.
    if (!WinINetQueryInfo(request, HTTP_QUERY_CONTENT_RANGE, buffer, length) ||
        length >= sizeof buffer)
        return Text();
    return Text(buffer, length);
}

} // namespace zelkor
