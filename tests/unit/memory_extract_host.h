// An extraction host over a map of files, recording what the extraction
// asks of the window, the user and the trace.
#pragma once

#include <functional>
#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>
#include <zlib.h>

#include "package/byte_source.h"
#include "package/extract_host.h"
#include "package/path_list.h"

namespace zelkor {
namespace fixtures {

// All state is public, so a test sets up files, folders and failures directly, runs an extraction,
// then reads back the recording vectors.
class MemoryExtractHost : public ExtractHost {
  public:
    // A dosDate of 0 means no date has been set.
    struct File {
        std::string data;
        uint32_t dosDate = 0;
    };

    std::map<std::string, File> files; // volumes and extracted files, by path
    std::set<std::string> folders;
    // Writes to these paths are recorded, then refused at once.
    std::set<std::string> failingPaths;
    // Accepted, then found failed when the writes are finished.
    std::set<std::string> failingLate;
    // WriteFile fills this for failingLate paths, and FinishWrites hands it out.
    LateWriteFailures late;
    int finishes = 0;
    // What FileDosDate reports for each volume path; a path not listed gets 0.
    std::map<std::string, uint32_t> volumeDates;
    // Answers each disk prompt; may put the volume in place first.
    std::function<bool(const std::string& prompt)> answer = [](const std::string&) {
        return false;
    };

    std::vector<std::string> errors, traces, prompts, ejected;
    std::vector<uint32_t> waits;                          // milliseconds asked for
    std::vector<std::pair<int, int>> progress;            // {0, high} a range, {1, 0} a step
    std::vector<std::pair<std::string, uint32_t>> writes; // path, date passed
    std::vector<FileWrite> hows;                          // of each write
    int autoPlayRefusals = 0;
    int pumps = 0;

    bool Has(const std::string& path) const { return files.count(path) > 0; }
    // std::map::operator[] inserts an empty file for a missing path, so calling Data on a missing
    // path makes Has true afterwards.
    const std::string& Data(const std::string& path) { return files[path].data; }
    // Counts only the step entries, not the range entries.
    int Steps() const {
        int steps = 0;
        for (const auto& p : progress)
            steps += p.first == 1;
        return steps;
    }
    bool Traced(const std::string& line) const {
        for (const std::string& t : traces)
            if (t == line) return true;
        return false;
    }

    bool FileExists(const Text& path) override { return Has(path); }
    // Returns nullptr for a path not in files.
    std::unique_ptr<ByteSource> OpenVolume(const Text& path) override {
        auto it = files.find(path);
        if (it == files.end()) return nullptr;
        return std::unique_ptr<ByteSource>(new MemoryByteSource(it->second.data));
    }
    uint32_t FileDosDate(const Text& path) override {
        auto it = volumeDates.find(path);
        return it == volumeDates.end() ? 0 : it->second;
    }
    // Records each prefix ending before a backslash, and the whole path. "C:\\a\\b" adds "C:",
    // "C:\\a" and "C:\\a\\b". An empty path fails.
    bool CreateFolder(const Text& path) override {
        if (path.empty()) return false;
        for (size_t at = path.find('\\'); at != std::string::npos; at = path.find('\\', at + 1))
            folders.insert(path.substr(0, at));
        folders.insert(path);
        return true;
    }
    // The path, date and mode are recorded before any check, so refused writes also appear in
    // writes and hows.
    bool WriteFile(const Text& path, const Text& data, uint32_t dosDate, FileWrite how) override {
        writes.push_back({path, dosDate});
        hows.push_back(how);
        const size_t cut = path.rfind('\\');
        // A path without a backslash has "" as its folder. CreateFolder never inserts "", so such
        // a write fails unless a test adds "" to folders.
        const std::string folder = cut == std::string::npos ? "" : path.substr(0, cut);
        if (failingPaths.count(path) || !folders.count(folder)) return false;
        // A late failure reports success now. The first such write fixes firstPath, firstError and
        // firstSize; every such write adds its path to late.paths.
        if (failingLate.count(path)) {
            if (late.count++ == 0) {
                late.firstPath = path;
                late.firstError = "Disk full";
                late.firstSize = data.size();
            }
            AddPath(late.paths, path);
            return true;
        }
        // CreateNew refuses a file that already exists, and AppendExisting refuses one that does
        // not.
        if ((how == FileWrite::CreateNew && Has(path)) ||
            (how == FileWrite::AppendExisting && !Has(path)))
            return false;
        File& file = files[path];
        if (how == FileWrite::Append || how == FileWrite::AppendExisting) {
            file.data += data;
        } else {
            file.data = data;
        }
        // A zero date keeps the file's earlier date.
        if (dosDate != 0) file.dosDate = dosDate;
        return true;
    }
    const LateWriteFailures* FinishWrites() override {
        ++finishes;
        // Returns &late whenever failingLate is non-empty, even when no write reached one of those
        // paths.
        return failingLate.empty() ? nullptr : &late;
    }
    Text LastErrorText() override { return "Access is denied"; }
    // Has is checked first, so operator[] never inserts a file here. A missing path reports size
    // 0.
    int64_t FileSize(const Text& path) override {
        return Has(path) ? int64_t(files[path].data.size()) : 0;
    }
    // As the platform answers: for a folder, not for a file.
    double DiskFree(const Text& path) override { return folders.count(path) ? 12345.75 : -1; }
    // Only the high bound is recorded; the other arguments are ignored.
    void SetRange(int high, int, const Text&) override { progress.push_back({0, high}); }
    void Step(const Text&) override { progress.push_back({1, 0}); }
    void PumpMessages() override { ++pumps; }
    void WaitPumping(uint32_t ms) override { waits.push_back(ms); }
    void RefuseAutoPlay() override { ++autoPlayRefusals; }
    void EjectDisk(const Text& path) override { ejected.push_back(path); }
    bool AskForDisk(const Text& text, const Text&, const Text&, int) override {
        prompts.push_back(text);
        return answer(text);
    }
    void ShowError(const Text& text) override { errors.push_back(text); }
    void TraceLine(const Text& line) override { traces.push_back(line); }
    // Starts at 1000 and advances 250 per call: 1000, 1250, 1500. Waits that compare ticks
    // therefore end after a known number of calls.
    uint32_t TickCount() override {
        const uint32_t now = tick_;
        tick_ += 250;
        return now;
    }
    unsigned long ProcessId() override { return 77; }

  private:
    uint32_t tick_ = 1000;
};

// Little-endian encoding: 0x01020304 becomes the bytes 04 03 02 01.
inline std::string LengthBytes(uint32_t v) {
    std::string bytes(4, '\0');
    for (int i = 0; i < 4; ++i)
        bytes[i] = char(v >> (8 * i));
    return bytes;
}

// A block holding `content` as it is.
inline std::string StoredBlock(const std::string& content) {
    // The length is stored negated. Content of 5 bytes gets the prefix 0xFFFFFFFB, which sets a
    // stored block apart from a zlib block's positive length.
    return LengthBytes(0u - uint32_t(content.size())) + content;
}

inline std::string ZlibStream(const std::string& content) {
    // compressBound gives the worst-case size. compress2 at level 9 writes the actual length back
    // into size, and the buffer is then cut to that length.
    uLongf size = compressBound(uLong(content.size()));
    std::string packed(size, '\0');
    compress2(reinterpret_cast<Bytef*>(&packed[0]), &size,
              reinterpret_cast<const Bytef*>(content.data()), uLong(content.size()), 9);
    packed.resize(size);
    return packed;
}

// A block holding `content` as a zlib stream, whatever its size.
inline std::string ZlibBlock(const std::string& content) {
    const std::string packed = ZlibStream(content);
    return LengthBytes(uint32_t(packed.size())) + packed;
}

inline std::string FileContent(const std::string& header, const std::string& data) {
    // Header, one NUL byte, then the data.
    return header + std::string(1, '\0') + data;
}

} // namespace fixtures
} // namespace zelkor
