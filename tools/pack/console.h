// What zelkor-pack tells its user: reports on standard output (none with
// --quiet), errors and warnings on standard error, and a progress line on
// standard error while it packs, when that is a terminal.
#pragma once

#include <chrono>
#include <cstdio>
#include <string>

#include "options.h"
#include "volume_layout.h"

namespace zelkor {

class Console {
  public:
    // Messages of a command that names itself read "zelkor-pack COMMAND: error: ...".
    Console(std::FILE* out, std::FILE* err, const OutputStyle& style,
            const std::string& command = std::string());

    // A report line, unless --quiet.
    void Say(const std::string& line);
    // A line per file and the like, with --verbose only.
    void Detail(const std::string& line);
    void Warn(const std::string& message);
    // Prints "zelkor-pack: error: MESSAGE" and returns `status`.
    int Fail(const std::string& message, int status);
    // A progress line can be drawn and erased.
    bool ShowsProgress() const { return progress_; }
    std::FILE* Err() const { return err_; }
    std::FILE* Out() const { return out_; }
    bool Verbose() const { return style_.verbose; }
    bool Quiet() const { return style_.quiet; }

  private:
    std::FILE* out_;
    std::FILE* err_;
    OutputStyle style_;
    std::string program_;
    bool progress_;
};

// The build's progress: "packing: 12/277 files, 45.3 of 200.0 MiB, 38.2
// MiB/s" redrawn on a terminal, and a line per file with --verbose.
class PackReport : public PackProgress {
  public:
    PackReport(Console& console, uint64_t files, uint64_t bytes);
    ~PackReport();
    void BytesPacked(const PackedFile& file, uint64_t count) override;
    void FilePacked(const PackedFile& file, uint64_t blocks, uint64_t packedBytes) override;
    // Erases the progress line.
    void Done();

  private:
    void Draw();

    Console& console_;
    uint64_t files_;
    uint64_t bytes_;
    uint64_t filesDone_ = 0;
    uint64_t bytesDone_ = 0;
    std::chrono::steady_clock::time_point start_;
    std::chrono::steady_clock::time_point drawn_;
    size_t width_ = 0;
};

} // namespace zelkor
