// Questions to the network and to a server about one URL.
#pragma once

#include <windows.h>
#include <wininet.h>

#include <cstdint>

#include "util/text.h"
#include "util/win_handles.h"

namespace zelkor {

bool InternetConnected();
// One GET on a connection of its own, sent: the request closes before its
// connection. Connecting, sending and every wait for the answer's bytes
// give up after kStalledAfterMs (set on the request before it is sent: a
// URL opened whole would keep WinINet's defaults, under Wine no limit).
struct UrlRequest {
    InternetHandle connection;
    InternetHandle request;
    // The server took the request and then sent nothing for the time.
    bool timedOut = false;
    HINTERNET Get() const { return request.Get(); }
    explicit operator bool() const { return request.Valid(); }
};
// `headers` may be empty; `into` is empty before. False when the URL is no
// http or https URL, or the server cannot be reached.
bool OpenUrlRequest(HINTERNET internet, const Text& url, const Text& headers, UrlRequest& into);
// The announced size; -1 when the server gives none or cannot be reached.
// Only the first byte is asked for: the body is not transferred.
int32_t HTTP_GetFileSize(const Text& url);

// Content-Length, -1 when absent.
int32_t QueryContentLength(HINTERNET request);
// Last-Modified as a DOS date-time (date high, time low); 0 when absent or
// not convertible.
uint32_t QueryLastModified(HINTERNET request);
// The HTTP status code, 0 when unknown.
int QueryStatusCode(HINTERNET request);
// The Content-Range header as sent, empty when absent.
Text QueryContentRange(HINTERNET request);

} // namespace zelkor
