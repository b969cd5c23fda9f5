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
#include "util/path_text.h"
#include "util/process_info.h"
#include "util/trace.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {

// Windows wildcards let "setup.exe.*" match "setup.exe" itself; only
// names of the partial form go.
void DeleteStalePartialFiles(const Text& target) {
    const Text folder = FileFolderPart(target);
    const Text targetName = target.substr(folder.size());
    WIN32_FIND_DATAA found;
    const FindHandle find(FindFirstFileA(StalePartialMask(target).c_str(), &found));
    if (!find) return;
    do {
        if (!(found.dwFileAttributes & FILE_ATTRIBUTE_DIRECTORY) &&
            IsPartialFileNameOf(found.cFileName, targetName))
            DeleteFileA((folder + found.cFileName).c_str());
    } while (FindNextFileA(find.Get(), &found));
}

namespace {

struct Transfer {
    HINTERNET internet;
    const Text& url;
    const Text& target;
    Text& content;
    ProgressBar* bar;
};

// Asks for the bytes after `offset` and takes the answer only when it
// continues the partial file exactly; `file` then reads from `offset`.
bool ResumeAt(const Transfer& transfer, InternetHandle& file, int64_t offset, int32_t size,
              uint32_t lastModified) {
    InternetHandle ranged(
        WinINetOpenUrl(transfer.internet, transfer.url, RangeHeader(offset), RangedOpenFlags()));
    if (!ranged) return false;
    RangedAnswer answer;
    answer.status = QueryStatusCode(ranged.Get());
    answer.contentRange = QueryContentRange(ranged.Get());
    answer.lastModified = QueryLastModified(ranged.Get());
    if (!ContinuesPartialFile(answer, offset, size, lastModified)) return false;
    file = std::move(ranged);
    return true;
}

// Where the bytes go and from which offset: false when nothing is to be read.
bool PreparePartialFile(const Transfer& transfer, InternetHandle& file, const Text& partial,
                        int32_t size, uint32_t lastModified, int64_t& done) {
    const bool exists = FileExists(partial);
    const int64_t partialSize = exists ? FileSizeByName(partial) : 0;
    switch (ChoosePartialStart(exists, partialSize, size)) {
    case PartialStart::Fresh:
        DeleteStalePartialFiles(transfer.target);
        return true;
    case PartialStart::Complete:
        done = partialSize;
        return false;
    case PartialStart::Resume:
        // The first answer (from 0) stays open, so a refused range costs
        // no further request.
        if (ResumeAt(transfer, file, partialSize, size, lastModified)) {
            done = partialSize;
            return true;
        }
        break;
    case PartialStart::Restart:
        break;
    }
    DeleteFileA(partial.c_str());
    return true;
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
            file_.Reset(CreateFileA(path_.c_str(), GENERIC_WRITE, FILE_SHARE_READ, nullptr,
                                    OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr));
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
// raised. Pending window messages are handled before each read, without
// sleeping; a read takes about a tenth of a second at most (NextReadSize).
void ReadBody(const Transfer& transfer, HINTERNET file, const Text& partial, int32_t size,
              int64_t& done, DownloadProgress& progress) {
    Text buffer(size_t(kMaxReadSize), '\0');
    PartialFileWriter writer(partial);
    uint32_t wanted = kMinReadSize;
    for (;;) {
        PumpMessages(0);
        if (DownloadAbortRequested()) break;
        const DWORD start = GetTickCount();
        DWORD count = 0;
        if (!WinINetReadFile(file, &buffer[0], wanted, count) || count == 0) break;
        wanted = NextReadSize(wanted, GetTickCount() - start);
        const bool kept = partial.empty()
                              ? AppendWithinLimit(transfer.content, buffer.data(), count, size)
                              // Later reads after a lost one would corrupt the file.
                              : writer.Append(buffer.data(), count);
        if (!kept) break;
        done += count;
        const Text text = FormatProgress(false, size, done, count);
        if (!transfer.bar) continue;
        for (int64_t steps = AdvanceDownloadProgress(progress, done); steps > 0; --steps)
            transfer.bar->Step(text);
    }
    writer.Close();
}

// Everything after the URL has been opened; returns the error text.
Text TransferBody(const Transfer& transfer, InternetHandle& file, HWND window) {
    const int32_t size = QueryContentLength(file.Get());
    const uint32_t lastModified = QueryLastModified(file.Get());
    Trace() << "HTTP_DownloadFile_Incremental FileSize=" << size << "  " << transfer.url << EndLine;
    if (size <= 0) return FileNotFoundError(transfer.url);
    if (transfer.target.empty() && MemoryDownloadLimit(size) < 0)
        return TooLargeError(transfer.url);
    if (window) ShowWindow(window, SW_SHOW);

    Text partial;
    int64_t done = 0;
    bool read = true;
    if (!transfer.target.empty()) {
        partial = PartialFileName(transfer.target, size, lastModified);
        read = PreparePartialFile(transfer, file, partial, size, lastModified, done);
    }
    DownloadProgress progress = StartDownloadProgress(size, done, DownloadChunkSize(size));
    const Text text = FormatProgress(true, size, done, 0);
    if (transfer.bar) transfer.bar->SetRange(progress.high, progress.position, text);
    if (read) ReadBody(transfer, file.Get(), partial, size, done, progress);

    Text error;
    if (DownloadAbortRequested()) error = DownloadAbortedError();
    // Also after an abort: the last chunk may have completed the file.
    if (!partial.empty() && FileSizeByName(partial) == size) {
        DeleteFileA(transfer.target.c_str());
        MoveFileA(partial.c_str(), transfer.target.c_str());
    }
    return error;
}

} // namespace

void HTTP_DownloadFile_Incremental(HWND window, const Text& url, const Text& target, Text& content,
                                   ProgressBar* bar, Text& error) {
    WaitPumping(100, 0);
    error.clear();
    content.clear();
    ProbeUrl(url);
    {
        const InternetHandle internet(WinINetOpen(kDownloadAgent));
        if (!internet) {
            error = WinINetUnavailableError();
        } else {
            InternetHandle file(
                WinINetOpenUrl(internet.Get(), url, Text(), DownloadOpenFlags(!target.empty())));
            if (!file) {
                error = ConnectionError(url);
            } else {
                const Transfer transfer{internet.Get(), url, target, content, bar};
                error = TransferBody(transfer, file, window);
            }
        }
    }
    if (!error.empty())
        Trace() << CurrentProcessId() << " HTTP_DownloadFile_Incremental: " << error << EndLine;
}

} // namespace zelkor
