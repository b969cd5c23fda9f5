// The physical limit for the extraction benchmark: reads an installer's file
// blocks, inflates them and writes the files, doing nothing else (no window,
// no time stamps, no checks beyond what the walk needs): 1 MiB reads, inflate
// straight into a 1 MiB buffer written when full, one handle per file, one
// z_stream reused.
//
//   limit_inflate PACKAGE FIRST_BLOCK_OFFSET BLOCKS_END DESTINATION [EXTRAS]
//
// EXTRAS (Windows only), a comma-separated list, adds the stub's own ways
// one at a time, so that the gap between the limit and the stub can be
// measured step by step:
//   stream    64 KiB reads, a 64 KiB inflate window, a 1 MiB write buffer
//   stamps    the file's time stamp is set once, after its last bytes
//   progress  the progress step per new file of a hidden window: a
//             visibility check and a count (its bars catch up when shown)
//   pump      the window's messages, at most every 10 ms, per block and piece
//   overlap   the stub's way: every file operation (create, write,
//             time stamp, close) goes to a second thread, in order, while
//             this one reads and inflates; at most 4 MiB wait for it
//
// Prints "blocks=N files=N bytes=N ms=T" with T measured from the package's
// opening to the last file's closing. Built for Windows (run under Wine) and
// for POSIX (the same bare work without Wine).
#include <zlib.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <deque>
#include <set>
#include <string>
#include <vector>

#ifdef _WIN32
#include <windows.h>
#include <commctrl.h>
#else
#include <fcntl.h>
#include <sys/stat.h>
#include <time.h>
#include <unistd.h>
#endif

namespace {

// Size of each read and inflate window under the "stream" extra, and the slack reserved beyond a
// write chunk, since with that extra no single piece handed to Output exceeds it.
constexpr size_t kPiece = 65536;
// One write chunk: the read and inflate size of the bare limit, the flush threshold of the
// "stream" write buffer, and the unit of the overlap queue's 4 MiB bound.
constexpr size_t kWriteChunk = 1048576;

#ifdef _WIN32
const char kSeparator = '\\';
using File = HANDLE;
const File kNoFile = INVALID_HANDLE_VALUE;

File OpenRead(const std::string& path) {
    // Shared read plus the sequential-scan hint; the package is read front to back after a single
    // seek to the first block.
    return CreateFileA(path.c_str(), GENERIC_READ, FILE_SHARE_READ, nullptr, OPEN_EXISTING,
                       FILE_FLAG_SEQUENTIAL_SCAN, nullptr);
}
// The destination is fresh, and under Wine creating a new file costs less
// than replacing one (CREATE_ALWAYS).
File Create(const std::string& path) {
    // CREATE_NEW fails on an existing path, so Header reports failure for a name already on disk,
    // including a name that comes back after another file came between.
    return CreateFileA(path.c_str(), GENERIC_WRITE, 0, nullptr, CREATE_NEW, FILE_ATTRIBUTE_NORMAL,
                       nullptr);
}
bool Seek(File file, uint64_t offset) {
    LARGE_INTEGER to;
    to.QuadPart = LONGLONG(offset);
    return SetFilePointerEx(file, to, nullptr, FILE_BEGIN) != 0;
}
bool ReadExactly(File file, void* buffer, size_t count) {
    char* at = static_cast<char*>(buffer);
    while (count > 0) {
        DWORD got = 0;
        // ReadFile takes a DWORD count, so each call asks for at most 1 GiB; a 3 GiB request takes
        // three or more calls, and a zero-byte read (end of file) counts as failure so the loop
        // cannot spin.
        const DWORD want = count > 0x40000000 ? 0x40000000 : DWORD(count);
        if (!ReadFile(file, at, want, &got, nullptr) || got == 0) return false;
        at += got;
        count -= got;
    }
    return true;
}
bool WriteExactly(File file, const void* buffer, size_t count) {
    const char* at = static_cast<const char*>(buffer);
    while (count > 0) {
        DWORD put = 0;
        const DWORD want = count > 0x40000000 ? 0x40000000 : DWORD(count);
        // Same 1 GiB cap per call; a zero-byte write counts as failure so the loop cannot spin.
        if (!WriteFile(file, at, want, &put, nullptr) || put == 0) return false;
        at += put;
        count -= put;
    }
    return true;
}
void Close(File file) {
    CloseHandle(file);
}
void MakeFolder(const std::string& path) {
    CreateDirectoryA(path.c_str(), nullptr);
}
double NowMs() {
    LARGE_INTEGER frequency;
    LARGE_INTEGER now;
    QueryPerformanceFrequency(&frequency);
    QueryPerformanceCounter(&now);
    // Counter ticks converted to milliseconds; only the difference between two calls is used.
    return double(now.QuadPart) * 1000.0 / double(frequency.QuadPart);
}
#else
const char kSeparator = '/';
using File = int;
const File kNoFile = -1;

File OpenRead(const std::string& path) {
    return open(path.c_str(), O_RDONLY);
}
File Create(const std::string& path) {
    // O_EXCL makes creation fail on an existing path, as CREATE_NEW does in the Windows build.
    return open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL, 0644);
}
bool Seek(File file, uint64_t offset) {
    // lseek returns the resulting offset, so success means it landed exactly on the requested one.
    return lseek(file, off_t(offset), SEEK_SET) == off_t(offset);
}
bool ReadExactly(File file, void* buffer, size_t count) {
    char* at = static_cast<char*>(buffer);
    while (count > 0) {
        const ssize_t got = read(file, at, count);
        // Zero means end of file before count bytes arrived, which the caller reports as a short
        // read.
        if (got <= 0) return false;
        at += got;
        count -= size_t(got);
    }
    return true;
}
bool WriteExactly(File file, const void* buffer, size_t count) {
    const char* at = static_cast<const char*>(buffer);
    while (count > 0) {
        const ssize_t put = write(file, at, count);
        if (put <= 0) return false;
        at += put;
        count -= size_t(put);
    }
    return true;
}
void Close(File file) {
    close(file);
}
void MakeFolder(const std::string& path) {
    mkdir(path.c_str(), 0755);
}
double NowMs() {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    // Monotonic clock, so wall-clock adjustments during a run do not skew the measured time.
    return double(now.tv_sec) * 1000.0 + double(now.tv_nsec) / 1e6;
}
#endif

// Each flag turns on one stub behaviour from the usage list; all off is the bare limit.
struct Extras {
    bool stream = false;
    bool stamps = false;
    bool progress = false;
    bool pump = false;
    bool overlap = false;
};

bool ParseExtras(const char* text, Extras* extras) {
    std::string list = text;
    // A trailing comma lets the same find loop take the last item; "stamps,,pump" skips the empty
    // middle item, and an unknown name fails the whole parse, which main reports as usage.
    list += ',';
    for (size_t at = 0, comma; (comma = list.find(',', at)) != std::string::npos; at = comma + 1) {
        const std::string item = list.substr(at, comma - at);
        if (item.empty()) continue;
        bool* flag = item == "stream"     ? &extras->stream
                     : item == "stamps"   ? &extras->stamps
                     : item == "progress" ? &extras->progress
                     : item == "pump"     ? &extras->pump
                     : item == "overlap"  ? &extras->overlap
                                          : nullptr;
        if (!flag) return false;
        *flag = true;
    }
#ifndef _WIN32
    // The extras exist only in the Windows build, so asking for any of them on POSIX is rejected
    // rather than ignored.
    if (extras->stream || extras->stamps || extras->progress || extras->pump || extras->overlap)
        return false;
#endif
    return true;
}

// Item `index` of a delimiter-led list ("|name|stamp|").
std::string ListItem(const std::string& list, int index) {
    // The first character is the delimiter. For "|name|stamp|" and index 1, begin starts at 1, the
    // loop finds the '|' at 5 and moves to 6, and end is the '|' at 11, giving "stamp". A missing
    // closing delimiter yields an empty string.
    if (list.size() < 2) return std::string();
    const char delimiter = list[0];
    size_t begin = 1;
    for (int i = 0; i < index; ++i) {
        begin = list.find(delimiter, begin);
        if (begin == std::string::npos) return std::string();
        ++begin;
    }
    const size_t end = list.find(delimiter, begin);
    return end == std::string::npos ? std::string() : list.substr(begin, end - begin);
}

#ifdef _WIN32
// The file operations of the overlap step, done in order by a second thread.
class FileWorker {
  public:
    // The thread starts at once and waits on the empty queue; Output holds one of these in every
    // Windows run, so the thread exists even without the overlap extra.
    FileWorker() {
        InitializeSRWLock(&lock_);
        InitializeConditionVariable(&changed_);
        thread_ = CreateThread(nullptr, 0, Run, this, 0, nullptr);
    }
    // Finish clears thread_ after joining, so this call after an explicit Finish pushes nothing.
    ~FileWorker() { Finish(); }

    void Open(const std::string& path) { Push({Job::kOpen, path, 0}); }
    void Write(const unsigned char* bytes, size_t count) {
        // The bytes are copied into the job, so the caller's inflate buffer can be reused before
        // the write happens.
        Push({Job::kWrite, std::string(reinterpret_cast<const char*>(bytes), count), 0});
    }
    void Close(uint32_t stamp) { Push({Job::kClose, std::string(), stamp}); }
    // Waits for every operation; false when one failed.
    bool Finish() {
        if (thread_) {
            // kEnd sits behind every earlier job, so the worker drains the queue before it stops.
            Push({Job::kEnd, std::string(), 0});
            WaitForSingleObject(thread_, INFINITE);
            CloseHandle(thread_);
            thread_ = nullptr;
        }
        return !failed_;
    }
    bool Failed() const { return failed_; }

  private:
    struct Job {
        enum Kind { kOpen, kWrite, kClose, kEnd } kind;
        std::string data; // the path or the bytes
        uint32_t stamp;
    };
    static constexpr size_t kMostWaiting = 4 * kWriteChunk;

    void Push(Job job) {
        AcquireSRWLockExclusive(&lock_);
        // The producer waits only while more than the bound is queued, so the total can pass the
        // bound by one job.
        while (waiting_ > kMostWaiting)
            SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
        waiting_ += job.data.size();
        jobs_.push_back(std::move(job));
        ReleaseSRWLockExclusive(&lock_);
        // One condition variable serves both the worker's empty-queue wait and the producer's
        // full-queue wait, hence WakeAll.
        WakeAllConditionVariable(&changed_);
    }

    static DWORD WINAPI Run(void* self) {
        static_cast<FileWorker*>(self)->Work();
        return 0;
    }
    void Work() {
        HANDLE file = INVALID_HANDLE_VALUE;
        for (;;) {
            AcquireSRWLockExclusive(&lock_);
            while (jobs_.empty())
                SleepConditionVariableSRW(&changed_, &lock_, INFINITE, 0);
            // The job runs outside the lock so the reading thread can keep queueing during the
            // disk work.
            Job job = std::move(jobs_.front());
            jobs_.pop_front();
            ReleaseSRWLockExclusive(&lock_);
            // kEnd carries no data, so leaving before the waiting_ decrement leaves the count
            // unchanged.
            if (job.kind == Job::kEnd) break;
            if (job.kind == Job::kOpen) {
                file = Create(job.data);
                // After a failed create the file stays kNoFile, so that file's writes and close
                // are skipped; failed_ lets Put and Header stop the run.
                if (file == kNoFile) failed_ = true;
            } else if (job.kind == Job::kWrite) {
                if (file != kNoFile && !WriteExactly(file, job.data.data(), job.data.size()))
                    failed_ = true;
            } else if (file != kNoFile) {
                FILETIME local;
                FILETIME utc;
                // The stamp's high 16 bits go in as the DOS date and the low 16 bits as the DOS
                // time; zero means no stamp (stamps extra off), and a failed conversion leaves the
                // time as it is.
                if (job.stamp != 0 &&
                    DosDateTimeToFileTime(HIWORD(job.stamp), LOWORD(job.stamp), &local) &&
                    LocalFileTimeToFileTime(&local, &utc))
                    SetFileTime(file, nullptr, nullptr, &utc);
                ::Close(file);
                file = kNoFile;
            }
            AcquireSRWLockExclusive(&lock_);
            // The decrement comes after the job is done, so the queued bytes include the ones
            // being written; then the producer is woken.
            waiting_ -= job.data.size();
            ReleaseSRWLockExclusive(&lock_);
            WakeAllConditionVariable(&changed_);
        }
        // Closes a file left open when kEnd arrived before its close job.
        if (file != kNoFile) ::Close(file);
    }

    SRWLOCK lock_;
    CONDITION_VARIABLE changed_;
    std::deque<Job> jobs_;
    size_t waiting_ = 0;
    // Written only by the worker and read by the producer without the lock; volatile keeps each
    // read from being cached.
    volatile bool failed_ = false;
    HANDLE thread_ = nullptr;
};
#endif

// Where the extracted bytes go: one block's data after its header.
class Output {
  public:
    Output(const std::string& destination, const Extras& extras)
        : destination_(destination), extras_(extras) {
        // With the stream extra, pending_ is below 1 MiB before any append and each append is at
        // most one 64 KiB piece, so this reserve avoids regrowth.
        pending_.reserve(kWriteChunk + kPiece);
#ifdef _WIN32
        if (extras_.progress) MakeProgressBars();
#endif
    }

    bool Header(const std::string& header) {
        // The name is cut at its first '*', and its slashes are turned into this platform's
        // separator.
        std::string name = ListItem(header, 0);
        const size_t star = name.find('*');
        if (star != std::string::npos) name.erase(star);
        for (char& c : name)
            if (c == '\\' || c == '/') c = kSeparator;
        // Checked after the cut, so a name starting with '*' is empty and fails.
        if (name.empty()) return false;
        // A missing or non-numeric stamp parses as 0, which later means no time stamp.
        const uint32_t stamp = uint32_t(std::strtoul(ListItem(header, 1).c_str(), nullptr, 10));
        target_ = destination_ + kSeparator + name;
#ifdef _WIN32
        // Only a change of file name counts as a step; this program never shows the window, so the
        // visible branch runs only if something else shows it.
        if (extras_.progress && name != current_) {
            if (IsWindowVisible(window_)) {
                SendMessageA(progress_, PBM_STEPIT, 0, 0);
                // The activity bar's range is 0..20, so its position cycles 1, 2, … 20, 0.
                SendMessageA(activity_, PBM_SETPOS, WPARAM(++steps_ % 21), 0);
            } else {
                ++hiddenSteps_;
            }
        }
#endif
        // Consecutive blocks with the same name continue the open file; only stamp_ is updated, so
        // the last block's stamp is the one applied at close.
        if (name != current_) {
            // Parent folders, each made once.
            for (size_t at = name.find(kSeparator); at != std::string::npos;
                 at = name.find(kSeparator, at + 1)) {
                const std::string folder = destination_ + kSeparator + name.substr(0, at);
                if (folders_.insert(folder).second) MakeFolder(folder);
            }
            // Closes the previous file before opening the next, which in overlap mode queues its
            // close ahead of the new open.
            CloseFile();
#ifdef _WIN32
            if (extras_.overlap) {
                // Stops at the first file change after a worker failure, since queued jobs report
                // failure only later.
                if (worker_.Failed()) return false;
                worker_.Open(target_);
                opened_ = true;
            } else
#endif
            {
                out_ = Create(target_);
                if (out_ == kNoFile) return false;
            }
            current_ = name;
            ++files_;
        }
        stamp_ = stamp;
        return true;
    }

    // Data of the current block: written at once, or gathered into chunks.
    bool Data(const unsigned char* bytes, size_t count) {
        bytes_ += count;
        // Without the stream extra, each inflated buffer goes straight to disk.
        if (!extras_.stream) return Put(bytes, count);
        pending_.append(reinterpret_cast<const char*>(bytes), count);
        // Chunks flush once at least 1 MiB is gathered, so a chunk can run to 1 MiB plus one
        // piece.
        if (pending_.size() < kWriteChunk) return true;
        const bool ok =
            Put(reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size());
        pending_.clear();
        return ok;
    }

    // Must run before the next block's Header: that call may switch files, and bytes still pending
    // would then land in the next file.
    bool EndBlock() {
        bool ok = true;
        if (extras_.stream)
            ok = Put(reinterpret_cast<const unsigned char*>(pending_.data()), pending_.size());
        pending_.clear();
        return ok;
    }

    void Pump() {
#ifdef _WIN32
        if (!extras_.pump) return;
        const DWORD now = GetTickCount();
        // Unsigned tick subtraction stays correct across the counter's wraparound; pumped_ makes
        // the first call pump whatever lastPump_ holds.
        if (pumped_ && now - lastPump_ < 10) return;
        pumped_ = true;
        lastPump_ = now;
        MSG message;
        while (PeekMessageA(&message, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
#endif
    }

    bool Finish() {
        // The last file is closed here, since no later Header does it.
        CloseFile();
#ifdef _WIN32
        // Waits for every queued operation, so the measured time includes the worker's disk work.
        if (extras_.overlap) return worker_.Finish();
#endif
        return true;
    }
    uint64_t Files() const {
        return files_;
    }
    uint64_t Bytes() const {
        return bytes_;
    }

  private:
    bool Put(const unsigned char* bytes, size_t count) {
#ifdef _WIN32
        if (extras_.overlap) {
            if (count > 0) worker_.Write(bytes, count);
            // Writes are only queued here; only failures the worker has already met can be
            // reported.
            return !worker_.Failed();
        }
#endif
        // An empty buffer is success without a system call, which EndBlock relies on when nothing
        // is pending.
        return count == 0 || WriteExactly(out_, bytes, count);
    }

    // The time stamp of the file's last block, after its last bytes.
    void CloseFile() {
#ifdef _WIN32
        // opened_ marks a file whose open has been queued; its close carries the stamp, or 0 for
        // none.
        if (opened_) worker_.Close(extras_.stamps ? stamp_ : 0);
        opened_ = false;
#endif
        if (out_ == kNoFile) return;
#ifdef _WIN32
        // Set after the last write, since a later write would move the last-write time again.
        if (extras_.stamps) SetStamp(out_);
#endif
        Close(out_);
        out_ = kNoFile;
    }

#ifdef _WIN32
    void SetStamp(HANDLE file) {
        FILETIME local;
        FILETIME utc;
        if (stamp_ != 0 && DosDateTimeToFileTime(HIWORD(stamp_), LOWORD(stamp_), &local) &&
            LocalFileTimeToFileTime(&local, &utc))
            SetFileTime(file, nullptr, nullptr, &utc);
    }

    void MakeProgressBars() {
        INITCOMMONCONTROLSEX controls{sizeof(INITCOMMONCONTROLSEX), ICC_PROGRESS_CLASS};
        InitCommonControlsEx(&controls);
        // No WS_VISIBLE, so the window stays hidden and Header takes the hidden-count path.
        window_ = CreateWindowExA(0, "STATIC", "limit", WS_OVERLAPPEDWINDOW, 0, 0, 400, 120,
                                  nullptr, nullptr, nullptr, nullptr);
        progress_ = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 10, 360, 16,
                                    window_, nullptr, nullptr, nullptr);
        activity_ = CreateWindowExA(0, PROGRESS_CLASSA, "", WS_CHILD | WS_VISIBLE, 10, 40, 360, 16,
                                    window_, nullptr, nullptr, nullptr);
        // The file bar steps by 1 for each new file, over 0..30000.
        SendMessageA(progress_, PBM_SETRANGE, 0, MAKELPARAM(0, 30000));
        SendMessageA(progress_, PBM_SETSTEP, 1, 0);
        SendMessageA(activity_, PBM_SETRANGE, 0, MAKELPARAM(0, 20));
    }

    FileWorker worker_;
    bool opened_ = false;
    HWND window_ = nullptr;
    HWND progress_ = nullptr;
    HWND activity_ = nullptr;
    int steps_ = 0;
    int hiddenSteps_ = 0;
    bool pumped_ = false;
    DWORD lastPump_ = 0;
#endif

    const std::string destination_;
    const Extras extras_;
    // Full folder paths already made, so each folder is made once per run.
    std::set<std::string> folders_;
    // Name of the open file (after the cut and separator change), compared to spot a new file.
    std::string current_;
    std::string target_;
    std::string pending_;
    uint32_t stamp_ = 0;
    File out_ = kNoFile;
    uint64_t files_ = 0;
    uint64_t bytes_ = 0;
};

// Splits a block's content at its first NUL, as it arrives.
class Splitter {
  public:
    // One Splitter per block, so each block's header is looked for afresh.
    explicit Splitter(Output& output) : output_(output) {}
    bool Content(const unsigned char* bytes, size_t count) {
        if (seen_) return output_.Data(bytes, count);
        // The header may span several calls; bytes before the NUL are gathered until the NUL shows
        // up.
        const void* nul = std::memchr(bytes, 0, count);
        const size_t part = nul ? size_t(static_cast<const unsigned char*>(nul) - bytes) : count;
        header_.append(reinterpret_cast<const char*>(bytes), part);
        if (!nul) return true;
        seen_ = true;
        if (!output_.Header(header_)) return false;
        // If the NUL was the last byte, no data follows in this call. For example, 20 bytes with
        // the NUL at index 12 give a 12-byte header piece and 7 data bytes.
        return part + 1 == count || output_.Data(bytes + part + 1, count - part - 1);
    }
    bool Seen() const { return seen_; }

  private:
    Output& output_;
    std::string header_;
    bool seen_ = false;
};

int Fail(const char* what) {
    std::fprintf(stderr, "limit_inflate: %s\n", what);
    return 1;
}

} // namespace

int main(int argc, char** argv) {
    Extras extras;
    // Five arguments without extras, six with them; an unknown extra also gets the usage message.
    if ((argc != 5 && argc != 6) || (argc == 6 && !ParseExtras(argv[5], &extras)))
        return Fail("usage: limit_inflate PACKAGE FIRST_BLOCK_OFFSET BLOCKS_END DEST [EXTRAS]");
    // strtoull yields 0 for text that is not a number.
    const uint64_t first = std::strtoull(argv[2], nullptr, 10);
    const uint64_t end = std::strtoull(argv[3], nullptr, 10);

    const double start = NowMs();
    const File package = OpenRead(argv[1]);
    if (package == kNoFile || !Seek(package, first)) return Fail("cannot open the package");
    // Only the destination itself is made here; Output makes its subfolders.
    MakeFolder(argv[4]);
    Output output(argv[4], extras);

    // Zeroed, so zalloc, zfree and opaque are null and zlib uses its default allocator;
    // inflateInit expects zlib-wrapped data.
    z_stream stream{};
    if (inflateInit(&stream) != Z_OK) return Fail("inflateInit");
    // The limit inflates straight into 1 MiB that go to disk as they are;
    // whole 4 MiB blocks at once came out slower under Wine.
    const size_t piece = extras.stream ? kPiece : kWriteChunk;
    std::vector<unsigned char> input(piece);
    std::vector<unsigned char> inflated(piece);
    uint64_t blocks = 0;

    // Blocks are read back to back from first; at tracks the offset only to know when end is
    // reached, with no seek between blocks.
    for (uint64_t at = first; at < end;) {
        output.Pump();
        unsigned char prefix[4];
        if (!ReadExactly(package, prefix, 4)) return Fail("short read of a block length");
        // Little-endian signed 32-bit length. Positive means that many compressed bytes. Negative
        // means raw bytes passed on as they are, for example F0 FF FF FF is -16, so 16 bytes. Zero
        // is an empty block.
        const int32_t length = int32_t(uint32_t(prefix[0]) | uint32_t(prefix[1]) << 8 |
                                       uint32_t(prefix[2]) << 16 | uint32_t(prefix[3]) << 24);
        const uint32_t size = length < 0 ? 0u - uint32_t(length) : uint32_t(length);
        at += 4 + uint64_t(size);
        ++blocks;
        Splitter splitter(output);
        // Each compressed block is its own zlib stream, so the one z_stream is reset rather than
        // created again.
        if (length > 0) inflateReset(&stream);

        // Raw blocks need no end marker; an empty block skips the loop and then fails at Seen.
        bool ended = length <= 0;
        size_t produced = 0;
        for (uint32_t left = size; left > 0;) {
            const uint32_t want = left < piece ? left : uint32_t(piece);
            if (!ReadExactly(package, input.data(), want)) return Fail("short read of a block");
            left -= want;
            output.Pump();
            if (length <= 0) {
                if (!splitter.Content(input.data(), want)) return Fail("cannot write a file");
                continue;
            }
            stream.next_in = input.data();
            stream.avail_in = want;
            bool full = false;
            do {
                stream.next_out = inflated.data() + produced;
                // Output continues after the bytes kept from earlier rounds, so without the stream
                // extra the buffer fills to 1 MiB across several input pieces before it is handed
                // on.
                stream.avail_out = uInt(inflated.size() - produced);
                const int result = inflate(&stream, Z_NO_FLUSH);
                // Z_BUF_ERROR only means no progress was possible with the current buffers, for
                // example when all input is used; the loop condition then moves on to the next
                // piece.
                if (result != Z_OK && result != Z_STREAM_END && result != Z_BUF_ERROR)
                    return Fail("a block does not inflate");
                produced = inflated.size() - stream.avail_out;
                full = stream.avail_out == 0;
                if (result == Z_STREAM_END) ended = true;
                // The stub hands on every window; the limit only full buffers.
                if (produced > 0 && (extras.stream || full || ended)) {
                    if (!splitter.Content(inflated.data(), produced))
                        return Fail("cannot write a file");
                    produced = 0;
                }
            } while (!ended && (stream.avail_in > 0 || full));
        }
        // A compressed block whose bytes ran out before its zlib stream ended.
        if (!ended) return Fail("a block ends early");
        if (!splitter.Seen()) return Fail("a block has no header");
        // Flushes the block's pending bytes before the next block may switch files.
        if (!output.EndBlock()) return Fail("cannot write a file");
    }
    if (!output.Finish()) return Fail("cannot write a file");
    Close(package);
    inflateEnd(&stream);
    const double elapsed = NowMs() - start;
    std::printf("blocks=%llu files=%llu bytes=%llu ms=%.1f\n", (unsigned long long)blocks,
                (unsigned long long)output.Files(), (unsigned long long)output.Bytes(), elapsed);
    return 0;
}
