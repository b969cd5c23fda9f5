// How a download asks the server, and whether a ranged answer continues the
// partial file: only a 206 whose range runs from the partial file's end to
// the end of the same file is appended, since anything else would corrupt it.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

constexpr const char* kProbeAgent = "HTTP_Connect_2";
constexpr const char* kDownloadAgent = "HTTP_Connect_3";

constexpr uint32_t kFlagReload = 0x80000000;
constexpr uint32_t kFlagNoCacheWrite = 0x04000000;

// Every request goes to the server and nothing goes into WinINet's cache:
// a cached installer would be a second copy written beside the partial
// file (twice the disk writes), one that others could change.
constexpr uint32_t kDownloadOpenFlags = kFlagReload | kFlagNoCacheWrite;

// A server that sends nothing for this long has ended the download (as a
// failed one, resumable), and one that cannot be reached for this long
// was not reached.
constexpr uint32_t kStalledAfterMs = 60000;

// "Range: bytes=<offset>-" and CR LF.
Text RangeHeader(int64_t offset);
// The first byte only: the size query learns the total from Content-Range
// without a transfer of the body.
constexpr const char* kFirstByteHeader = "Range: bytes=0-0\r\n";

struct ContentRange {
    int64_t first = 0;
    int64_t last = 0;
    int64_t total = 0;
};

// "bytes <first>-<last>/<total>"; false for anything else, an unknown
// total ("*") included.
bool ParseContentRange(const Text& header, ContentRange& range);

struct RangedAnswer {
    int status = 0;
    Text contentRange;
    uint32_t lastModified = 0; // 0 when the answer names no date
};

bool ContinuesPartialFile(const RangedAnswer& answer, int64_t offset, int64_t size,
                          uint32_t lastModified);

// The answer to a Range request for the bytes after a partial file
// (`partialPath`, of `target`, holding `offset` bytes) continues it when it
// is the rest of the file that partial file was named after; `size` is then
// that file's whole size.
bool ResumesPartialFile(const RangedAnswer& answer, int64_t offset, const Text& target,
                        const Text& partialPath, int32_t& size);

// The answer to a Range request from a partial file's end that says the
// range lies beyond the file (416, "bytes */<total>"): the partial file is
// whole when it is that file's and holds `offset` == total bytes.
bool CompletesPartialFile(const RangedAnswer& answer, int64_t offset, const Text& target,
                          const Text& partialPath);

// The size of the whole file from the answer to kFirstByteHeader: the total
// of a 206's Content-Range, -1 when that is not understood or not below
// 2^31, else `contentLength` (a server that ignores ranges).
int32_t AnnouncedSize(int status, const Text& contentRange, int32_t contentLength);

} // namespace zelkor
