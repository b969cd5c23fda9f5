/*
 * Prints what the tool reports. Console sends report lines to the output stream and prefixed
 * warnings and errors to the error stream, following the quiet and verbose settings. PackReport
 * receives byte and file callbacks while packing and counts them. It redraws one carriage-return
 * progress line on the error stream at most every 200 ms, padding with spaces to cover a longer
 * earlier line. Done erases that line, and the destructor calls Done, so the line never outlives
 * the report.
 */
#include "console.h"

#ifdef _WIN32
#include <io.h>
#else
#include <unistd.h>
#endif

#include "package_report.h"

namespace zelkor {
namespace {

// Throttle between progress redraws: callbacks arriving sooner than this after the last draw only
// update the counters.
constexpr auto kRedraw = std::chrono::milliseconds(200);
constexpr double kMiB = 1024.0 * 1024.0;

bool IsTerminal(std::FILE* file) {
#ifdef _WIN32
    return _isatty(_fileno(file)) != 0;
#else
    return isatty(fileno(file)) != 0;
#endif
}

std::string Fixed(double value) {
    char text[32];
    std::snprintf(text, sizeof text, "%.1f", value);
    return text;
}

} // namespace

// Progress is drawn only when not quiet and the error stream is a terminal; with command "build"
// messages are prefixed "zelkor-pack build".
Console::Console(std::FILE* out, std::FILE* err, const OutputStyle& style,
                 const std::string& command)
    : out_(out), err_(err), style_(style),
      program_(command.empty() ? "zelkor-pack" : "zelkor-pack " + command),
      progress_(!style.quiet && IsTerminal(err)) {}

void Console::Say(const std::string& line) {
    if (!style_.quiet) std::fprintf(out_, "%s\n", line.c_str());
}

void Console::Detail(const std::string& line) {
    if (style_.verbose) std::fprintf(out_, "%s\n", line.c_str());
}

void Console::Warn(const std::string& message) {
    std::fprintf(err_, "%s: warning: %s\n", program_.c_str(), message.c_str());
}

int Console::Fail(const std::string& message, int status) {
    std::fprintf(err_, "%s: error: %s\n", program_.c_str(), message.c_str());
    return status;
}

PackReport::PackReport(Console& console, uint64_t files, uint64_t bytes)
    : console_(console), files_(files), bytes_(bytes), start_(std::chrono::steady_clock::now()),
      drawn_(start_) {}

PackReport::~PackReport() {
    Done();
}

void PackReport::Draw() {
    if (!console_.ShowsProgress()) return;
    const auto now = std::chrono::steady_clock::now();
    // drawn_ starts at start_, so nothing is drawn during the first 200 ms of a build.
    if (now - drawn_ < kRedraw) return;
    drawn_ = now;
    const double seconds = std::chrono::duration<double>(now - start_).count();
    const std::string line = "packing: " + std::to_string(filesDone_) + "/" +
                             std::to_string(files_) + " files, " + Fixed(bytesDone_ / kMiB) +
                             " of " + Fixed(bytes_ / kMiB) + " MiB, " +
                             Fixed(seconds > 0 ? bytesDone_ / kMiB / seconds : 0) + " MiB/s";
    // Pads with spaces when the new line is shorter: a previous width of 40 and a new line of 35
    // adds 5 spaces to blank the stale tail.
    const size_t shown = line.size();
    std::fprintf(console_.Err(), "\r%s%s", line.c_str(),
                 std::string(width_ > shown ? width_ - shown : 0, ' ').c_str());
    std::fflush(console_.Err());
    width_ = shown;
}

void PackReport::BytesPacked(const PackedFile&, uint64_t count) {
    bytesDone_ += count;
    Draw();
}

void PackReport::FilePacked(const PackedFile& file, uint64_t blocks, uint64_t packedBytes) {
    ++filesDone_;
    if (console_.Verbose()) {
        // A line of its own between redraws of the progress line.
        if (width_ > 0) std::fprintf(console_.Err(), "\r%s\r", std::string(width_, ' ').c_str());
        width_ = 0;
        // When packedBytes equals kInGroups the file went into solid groups, so the line counts
        // pieces and gives no packed size; the opening parenthesis is added below.
        const std::string packed =
            packedBytes == kInGroups
                ? "in " + std::to_string(blocks) + (blocks == 1 ? " piece" : " pieces") +
                      " of solid groups)"
                : std::to_string(packedBytes) + " in " + std::to_string(blocks) +
                      (blocks == 1 ? " block)" : " blocks)");
        console_.Detail("packed: " + QuoteText(file.storedName) + " (" + std::to_string(file.size) +
                        " bytes, " + packed);
    }
    Draw();
}

void PackReport::Done() {
    // Nothing drawn means nothing to erase, which also makes the destructor's second call after an
    // explicit Done harmless.
    if (width_ == 0) return;
    std::fprintf(console_.Err(), "\r%s\r", std::string(width_, ' ').c_str());
    std::fflush(console_.Err());
    width_ = 0;
}

} // namespace zelkor
