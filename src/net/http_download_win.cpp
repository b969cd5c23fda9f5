#include "net/http_download.h"

#include <utility>

#include "net/download_control.h"
#include "net/download_errors.h"
#include "net/download_progress.h"
#include "net/download_rate.h"
#include "net/download_request.h"
#include "net/http_query.h"
#include "net/memory_download.h"
#include "net/partial_file.h"
#include "net/wininet_calls.h"
#include "util/file_helpers.h"
#include "util/path_calls.h"
#include "util/path_text.h"
#include "util/process_info.h"
#include "util/trace.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {

namespace {

// Goes through the partial files of the target and deletes them (`remove`)
// or returns the largest with bytes in it (empty when there is none).
// Windows wildcards let "setup.exe.*" match "setup.exe" itself; only names
// of the partial form count.
Text WalkPartialFiles(const Text& target, bool remove) {
    const Text folder = FileFolderPart(target);
    const Text targetName = target.substr(folder.size());
    FolderListing found(StalePartialMask(target));
    Text largest;
    int64_t largestSize = 0;
    if (!found) return largest;
    do {
        const Text name = found.Name();
        if ((found.Attributes() & FILE_ATTRIBUTE_DIRECTORY) ||
            !IsPartialFileNameOf(name, targetName))
            continue;
        if (remove) {
            ClearFile(folder + name);
        } else if (found.Size() > largestSize) {
            largest = folder + name;
            largestSize = found.Size();
        }
    } while (found.Next());
    return largest;
}

} // namespace

void DeleteStalePartialFiles(const Text& target) {
    WalkPartialFiles(target, true);
}

namespace {

struct Transfer {
    HINTERNET internet;
    const Text& url;
    const Text& target;
    Text& content;
    ProgressBar* bar;
};

// The answer being read, the whole file's size and date, and the bytes
// the partial file already holds.
struct Answer {
    UrlRequest file;
    int32_t size = -1;
    uint32_t lastModified = 0;
    int64_t done = 0;
    bool read = true;
    // A request stalled before its answer: asking again would double the
    // wait the user was promised.
    bool stalled = false;
};

// With a partial file from an earlier attempt the first request asks only
// for the rest, so a resumed download is one request: an unwanted answer
// is read to its end when WinINet closes it. An answer that does not
// continue the partial file is closed (a changed file, after which a plain
// request follows), or taken as the whole file when the server ignored the
// range.
bool OpenResumed(const Transfer& transfer, Answer& answer) {
    const Text earlier = WalkPartialFiles(transfer.target, false);
    if (earlier.empty()) return false;
    const int64_t offset = FileSizeByName(earlier);
    UrlRequest ranged;
    if (!OpenUrlRequest(transfer.internet, transfer.url, RangeHeader(offset), ranged)) {
        answer.stalled = ranged.timedOut;
        return false;
    }
    RangedAnswer reply;
    reply.status = QueryStatusCode(ranged.Get());
    if (reply.status == 200) {
        answer.file = std::move(ranged);
        return true;
    }
    reply.contentRange = QueryContentRange(ranged.Get());
    reply.lastModified = QueryLastModified(ranged.Get());
    // A run cut before its rename left the whole file: nothing to read.
    const bool complete = CompletesPartialFile(reply, offset, transfer.target, earlier);
    if (complete)
        answer.size = int32_t(offset);
    else if (!ResumesPartialFile(reply, offset, transfer.target, earlier, answer.size))
        return false;
    answer.file = std::move(ranged);
    answer.lastModified = reply.lastModified;
    answer.done = offset;
    answer.read = !complete;
    return true;
}

// A whole answer: a complete partial file needs only its rename; any other
// starts again from 0.
void PreparePartialFile(const Transfer& transfer, Answer& answer, const Text& partial) {
    const bool exists = FileExists(partial);
    const int64_t partialSize = exists ? FileSizeByName(partial) : 0;
    if (ChoosePartialStart(exists, partialSize, answer.size) == PartialStart::Complete) {
        answer.done = partialSize;
        answer.read = false;
        return;
    }
    // The partial file itself is one of them.
    DeleteStalePartialFiles(transfer.target);
}

// The partial file stays open while the body arrives, opened at the first
// bytes (an abort before them leaves no empty file) and appended to. Each
// read goes to the file at once, so a cut loses at most the read in flight;
// others may read the file meanwhile, but no second download writes to it.
class PartialFileWriter {
  public:
    explicit PartialFileWriter(const Text& path) : path_(path) {}
    bool Append(const char* bytes, DWORD count) {
        if (!file_) {
            file_.Reset(OpenPath(path_, GENERIC_WRITE, FILE_SHARE_READ, OPEN_ALWAYS,
                                 FILE_ATTRIBUTE_NORMAL));
            if (file_ && FileSeek64(file_.Get(), 0, FILE_END) < 0) file_.Reset();
            if (!file_) return false;
        }
        DWORD written = 0;
        return WriteFile(file_.Get(), bytes, count, &written, nullptr) && written == count;
    }
    // Before the partial file is measured and renamed.
    void Close() { file_.Reset(); }

  private:
    const Text& path_;
    FileHandle file_;
};

// Reads until the body ends, a read or write fails, or the abort flag is
// raised; true when the server stopped sending for kStalledAfterMs. Pending
// window messages are handled before each read, without sleeping; a read
// takes about a tenth of a second at most (NextReadSize).
bool ReadBody(const Transfer& transfer, HINTERNET file, const Text& partial, int32_t size,
              int64_t& done, DownloadProgress& progress) {
    Text buffer(size_t(kMaxReadSize), '\0');
    PartialFileWriter writer(partial);
    uint32_t wanted = kMinReadSize;
    bool stalled = false;
    for (;;) {
        PumpMessages(0);
        if (DownloadAbortRequested()) break;
        const DWORD start = GetTickCount();
        DWORD count = 0;
        const bool readOk = WinINetReadFile(file, &buffer[0], wanted, count);
        const DWORD elapsed = GetTickCount() - start;
        // The receive time-out ends a read that waited in vain; the bytes
        // it took before are kept.
        stalled = !readOk && elapsed >= kStalledAfterMs - kStalledAfterMs / 10;
        if (count > wanted || (!readOk && !stalled)) count = 0;
        if (count == 0) break;
        const bool kept = partial.empty()
                              ? AppendWithinLimit(transfer.content, buffer.data(), count, size)
                              // Later reads after a lost one would corrupt the file.
                              : writer.Append(buffer.data(), count);
        if (!kept) break;
        done += count;
        const Text text = FormatProgress(false, size, done, count);
        if (transfer.bar) {
            for (int64_t steps = AdvanceDownloadProgress(progress, done); steps > 0; --steps)
                transfer.bar->Step(text);
        }
        if (!readOk) break;
        wanted = NextReadSize(wanted, elapsed);
    }
    writer.Close();
    return stalled;
}

// Everything after the URL has been opened; returns the error text.
Text TransferBody(const Transfer& transfer, Answer& answer, HWND window) {
    const int32_t size = answer.size;
    Trace() << "HTTP_DownloadFile_Incremental FileSize=" << size << "  " << transfer.url << EndLine;
    if (size <= 0) return FileNotFoundError(transfer.url);
    if (transfer.target.empty() && MemoryDownloadLimit(size) < 0)
        return TooLargeError(transfer.url);
    if (window) ShowWindow(window, SW_SHOW);

    Text partial;
    if (!transfer.target.empty()) {
        partial = PartialFileName(transfer.target, size, answer.lastModified);
        if (answer.done == 0) PreparePartialFile(transfer, answer, partial);
    }
    int64_t done = answer.done;
    DownloadProgress progress = StartDownloadProgress(size, done, DownloadChunkSize(size));
    const Text text = FormatProgress(true, size, done, 0);
    if (transfer.bar) transfer.bar->SetRange(progress.high, progress.position, text);
    const bool stalled =
        answer.read && ReadBody(transfer, answer.file.Get(), partial, size, done, progress);

    Text error;
    if (DownloadAbortRequested())
        error = DownloadAbortedError();
    else if (stalled)
        error = DownloadStalledError(transfer.url);
    // Also after an abort: the last chunk may have completed the file.
    if (!partial.empty() && FileSizeByName(partial) == size) {
        ClearFile(transfer.target);
        MovePath(partial, transfer.target);
    }
    return error;
}

} // namespace

void HTTP_DownloadFile_Incremental(HWND window, const Text& url, const Text& target, Text& content,
                                   ProgressBar* bar, Text& error) {
    // The window's pending messages; the caller decides on any pause.
    PumpMessages(0);
    error.clear();
    content.clear();
    {
        const InternetHandle internet(WinINetOpen(kDownloadAgent));
        if (!internet) {
            error = WinINetUnavailableError();
        } else {
            const Transfer transfer{internet.Get(), url, target, content, bar};
            Answer answer;
            if ((target.empty() || !OpenResumed(transfer, answer)) && !answer.stalled) {
                OpenUrlRequest(internet.Get(), url, Text(), answer.file);
                answer.stalled = answer.file.timedOut;
            }
            if (!answer.file) {
                error = answer.stalled ? DownloadStalledError(url) : ConnectionError(url);
            } else {
                if (answer.done == 0) {
                    answer.size = QueryContentLength(answer.file.Get());
                    answer.lastModified = QueryLastModified(answer.file.Get());
                }
                error = TransferBody(transfer, answer, window);
            }
        }
    }
    if (!error.empty())
        ProcessTrace() << " HTTP_DownloadFile_Incremental: " << error << EndLine;
}

} // namespace zelkor
