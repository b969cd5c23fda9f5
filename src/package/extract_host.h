// What the extraction needs from its platform: the stub passes the Win32
// layer, zelkor-pack its own files and console, tests a memory image.
#pragma once

#include <cstdint>
#include <memory>

#include "package/byte_source.h"
#include "package/package_text.h"
#include "package/solid_group.h"
#include "util/file_helpers.h"
#include "util/progress.h"
#include "util/text.h"

namespace zelkor {

// Writes that failed after WriteFile had accepted them (a host that writes
// behind the extraction).
struct LateWriteFailures {
    int count = 0;
    // Every such file (see path_list.h).
    Text paths = "|";
    // The first one: the file, the platform's text, the bytes of that write.
    Text firstPath;
    Text firstError;
    uint64_t firstSize = 0;
};

// Its progress bar steps once per new file.
class ExtractHost : public ProgressBar {
  public:
    // How names and the run entry are read: as stored unless a host says.
    virtual StoredTextReader StoredText() { return nullptr; }
    virtual bool FileExists(const Text& path) = 0;
    // Null when the file cannot be opened for reading.
    virtual std::unique_ptr<ByteSource> OpenVolume(const Text& path) = 0;
    // The file's modification time as a local DOS date-time; 0 if unknown.
    virtual uint32_t FileDosDate(const Text& path) = 0;

    // Creates a folder with all missing parents.
    virtual bool CreateFolder(const Text& path) = 0;
    // Writes the data, opening the file as `how` says; the file takes the
    // DOS date when it is not 0 and every byte was written (the latest such
    // date, once no more bytes follow). A host may keep the file of a
    // CreateNew write open for the AppendExisting writes that follow it, and
    // may do CreateNew and AppendExisting writes later, in order: true then
    // says only that the write was accepted (see FinishWrites).
    virtual bool WriteFile(const Text& path, const Text& data, uint32_t dosDate, FileWrite how) = 0;
    // Waits for every accepted write to be done and its file closed; then
    // the late failures so far (null: the host writes at once).
    virtual const LateWriteFailures* FinishWrites() { return nullptr; }
    // The platform's text for the last error.
    virtual Text LastErrorText() = 0;

    // Decodes a solid group (DecodeGroup), where the host can on a thread of
    // its own, so that groups decode on every core while the extraction
    // writes the one before. A slot's job is awaited before the slot is
    // started again; the default decodes at once.
    virtual void StartDecode(int slot, GroupJob& job) {
        (void)slot;
        DecodeGroup(job);
    }
    // Until the slot's job is decoded, the window kept alive.
    virtual void AwaitDecode(int slot) { (void)slot; }
    virtual int64_t FileSize(const Text& path) = 0;
    virtual double DiskFree(const Text& path) = 0;

    virtual void PumpMessages() = 0;
    // The run was called off (its window is gone): the extraction ends
    // where it is, and nothing is run.
    virtual bool Stopped() { return false; }
    virtual void WaitPumping(uint32_t ms) = 0;
    // Makes the window refuse AutoPlay while a disk is being changed.
    virtual void RefuseAutoPlay() = 0;
    virtual void EjectDisk(const Text& path) = 0;
    // The OK/Cancel question: true for OK.
    virtual bool AskForDisk(const Text& text, const Text& title, const Text& buttons,
                            int charset) = 0;
    // The error box with its default title and captions.
    virtual void ShowError(const Text& text) = 0;

    virtual void TraceLine(const Text& line) = 0;
    virtual uint32_t TickCount() = 0;
    virtual unsigned long ProcessId() = 0;

  protected:
    ~ExtractHost() = default;
};

} // namespace zelkor
