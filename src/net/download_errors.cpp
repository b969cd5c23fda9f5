/*
 * Builds the error texts of a download. The <P> and <B> tags are kept in the text for whatever
 * displays it, and each text about a URL names that URL.
 */
#include "net/download_errors.h"

#include "net/download_request.h"

namespace zelkor {

Text WinINetUnavailableError() {
    return "Unable to initialize \"WinINet.dll\"";
}

Text ConnectionError(const Text& url) {
    return "Unable to open Internet Connection <P>URL: " + url;
}

Text FileNotFoundError(const Text& url) {
    return url + "<P><P>File Not Found !";
}

Text DownloadAbortedError() {
    return "Download Aborted";
}

Text DownloadStalledError(const Text& url) {
    // With kStalledAfterMs at 60000, the message says 60 seconds.
    return FillText("Download Stopped: nothing came for % seconds.<P>URL: %<P><P>Run Setup again "
                    "to continue the download.",
                    IntToText(kStalledAfterMs / 1000), url);
}

Text PageNotFoundError(const Text& url) {
    return "<B>404 File Not Found...</B><P><P>URL:  " + url +
           ".<P><P>Please make sure the file is available and access is allowed to this file.";
}

} // namespace zelkor
