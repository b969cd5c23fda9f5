// The Win32 side of ExtractPackage: files, the disk prompt, the window.
#include "package/extract_package.h"

#include <windows.h>

#include "package/group_decoders_win.h"
#include "package/package_extraction.h"
#include "package/package_text.h"
#include "package/path_list.h"
#include "package/write_behind_win.h"
#include "util/error_text.h"
#include "util/file_helpers.h"
#include "util/process_info.h"
#include "util/trace.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

class WinExtractHost : public ExtractHost {
  public:
    explicit WinExtractHost(const ExtractOptions& options) : options_(options) {}

    StoredTextReader StoredText() override { return ProgramTextOfPackage; }

    bool FileExists(const Text& path) override { return zelkor::FileExists(path); }
    std::unique_ptr<ByteSource> OpenVolume(const Text& path) override {
        return OpenFileSource(path);
    }
    uint32_t FileDosDate(const Text& path) override { return FileDosDateTime(path); }

    bool CreateFolder(const Text& path) override { return ForceDirectories(path); }
    // The files of the package are written behind the extraction, each held
    // open from its creation to the next file. Any other write waits for
    // them.
    bool WriteFile(const Text& path, const Text& data, uint32_t dosDate, FileWrite how) override {
        if (how == FileWrite::CreateNew) heldPath_ = path;
        if (how == FileWrite::CreateNew ||
            (how == FileWrite::AppendExisting && SameTextIgnoreCase(path, heldPath_))) {
            writer_.Queue(path, data, dosDate, how == FileWrite::CreateNew);
            return true;
        }
        Drain();
        // A file continued after others: never one whose creation failed
        // late (what stands at its name is not this run's).
        return !ListsPath(writer_.Failures().paths, path) &&
               WriteFileText(path, data, dosDate, how);
    }
    const LateWriteFailures* FinishWrites() override {
        Drain();
        return &writer_.Failures();
    }
    void StartDecode(int slot, GroupJob& job) override { decoders_.Start(slot, job); }
    void AwaitDecode(int slot) override { decoders_.Await(slot); }
    // The platform ends its texts with a full stop and a line break.
    Text LastErrorText() override { return WithoutClosingStop(SystemMessage(GetLastError())); }
    int64_t FileSize(const Text& path) override { return FileSizeByName(path); }
    double DiskFree(const Text& path) override { return zelkor::DiskFree(path); }

    void SetRange(int high, int position, const Text& text) override {
        if (options_.progress) options_.progress->SetRange(high, position, text);
    }
    void Step(const Text& text) override {
        if (options_.progress) options_.progress->Step(text);
    }
    // A pump is a round trip to the window system: tens of microseconds, far
    // more under Wine on a busy machine. After every 64 KiB piece it cost more
    // than the inflation; once per few milliseconds keeps the window as alive.
    void PumpMessages() override {
        const DWORD now = GetTickCount();
        if (pumped_ && now - lastPump_ < kPumpIntervalMs) return;
        pumped_ = true;
        lastPump_ = now;
        zelkor::PumpMessages(0);
    }
    bool Stopped() override { return options_.stopped && options_.stopped(); }
    void WaitPumping(uint32_t ms) override { zelkor::WaitPumping(ms, 0); }
    void RefuseAutoPlay() override { SetCancelAutoPlay(true); }
    void EjectDisk(const Text& path) override { EjectCD(path); }
    bool AskForDisk(const Text& text, const Text& title, const Text& buttons,
                    int charset) override {
        return options_.ui && options_.ui->AskOkCancel(text, title, charset, buttons);
    }
    void ShowError(const Text& text) override {
        if (options_.hidden && !(options_.ui && options_.ui->Unattended()))
            ProcessTrace() << " Hidden, not shown: " << text << EndLine;
        else if (options_.ui)
            options_.ui->TellError(text, Text(), 0, Text());
    }

    void TraceLine(const Text& line) override { Trace() << line << EndLine; }
    uint32_t TickCount() override { return GetTickCount(); }
    unsigned long ProcessId() override { return CurrentProcessId(); }

  private:
    static constexpr DWORD kPumpIntervalMs = 10;

    // The writer lets its file go: later pieces of it reopen it.
    void Drain() {
        writer_.Drain();
        heldPath_.clear();
    }

    const ExtractOptions& options_;
    WriteBehind writer_;
    GroupDecoders decoders_;
    // The file the writer holds, or will.
    Text heldPath_;
    bool pumped_ = false;
    DWORD lastPump_ = 0;
};

} // namespace

ExtractOutcome ExtractPackage(const ExtractOptions& options) {
    // Process-wide: only the first file that cannot be saved is reported.
    static SaveFailures failures;
    WinExtractHost host(options);
    return ExtractPackage(options, host, failures);
}

} // namespace zelkor
