#include "package/package_extraction.h"

#include <climits>

#include "package/agent_copy.h"
#include "package/block_header.h"
#include "package/block_stream.h"
#include "package/device_names.h"
#include "package/file_info.h"
#include "package/path_list.h"
#include "package/save_failure.h"
#include "package/solid_group.h"
#include "package/trailer.h"
#include "package/volume_names.h"
#include "util/path_text.h"

namespace zelkor {
namespace {

// The block loop stops when no more than a trailer's worth is left.
constexpr uint64_t kTrailerRoom = 74;
// Extracted data goes to disk in pieces of about this size, so that a
// block's content never has to be held whole.
constexpr size_t kWriteChunk = 1048576;
constexpr uint32_t kPromptWaitMs = 500;
constexpr uint32_t kFinishWaitMs = 500;

bool HasSeparator(const Text& name) {
    return name.find_first_of("\\/") != Text::npos;
}

Text FolderOf(const Text& path) {
    const size_t cut = path.find_last_of("\\/");
    return cut == Text::npos ? Text() : path.substr(0, cut);
}

bool LooksLikeAgentHost(const Text& volumePath) {
    return EndsWith(".exe", volumePath, true) || EndsWith(".exe.001", volumePath, true);
}

// The message for the first file of the process that could not be saved.
// The free space is the destination's: the file itself may not exist.
void ReportSaveFailure(ExtractHost& host, SaveFailures& failures, const Text& destination,
                       const Text& target, const Text& errorText, uint64_t dataSize) {
    if (failures.count < INT_MAX) ++failures.count;
    if (failures.count != 1) return;
    host.ShowError(FillText("%<P><P>Unable to save Extracted File!<P><P>%", target,
                            DescribeSaveFailure(errorText, dataSize, host.FileSize(target),
                                                host.DiskFree(destination))));
}

// What the block writers of one extraction share, block after block.
struct ExtractedFiles {
    const Text& destination;
    // The volume's: it says how names are stored.
    const TrailerRecord& record;
    StoredTextReader storedText;
    ExtractHost& host;
    SaveFailures& failures;
    // The outcome's run entry.
    Text& runEntry;
    // Data not yet written: one buffer for every block.
    Text pending;
    // Every file this run made (see ListsPath).
    Text created = "|";
    // The last folder made for a name with a separator.
    Text folder;
    // A file could not be written whole.
    bool incomplete = false;
};

// Writes one block's data to the file its header names: a file of its own
// the first time, appended to that file by later pieces.
class BlockWriter : public HeaderSplitter {
  public:
    explicit BlockWriter(ExtractedFiles& files) : files_(files) { files_.pending.clear(); }

    void PieceRead() override { files_.host.PumpMessages(); }
    // Why the name cannot be written; null when it can.
    const char* Refusal() const { return refusal_; }
    const Text& Name() const { return name_; }
    // After the whole content: the last write with the time stamp, and the
    // message for the first failed file of the process.
    void Finish();

  protected:
    bool Header(const Text& header) override;
    bool Data(const char* bytes, size_t count) override;

  private:
    void Write(uint32_t stamp);

    ExtractedFiles& files_;
    Text name_;
    Text target_;
    uint32_t stamp_ = 0;
    bool writing_ = false;
    const char* refusal_ = nullptr;
    bool failed_ = false;
    FileWrite how_ = FileWrite::CreateNew;
    uint64_t dataSize_ = 0;
    Text errorText_;
};

bool BlockWriter::Header(const Text& header) {
    if (files_.host.Stopped()) return false;
    if (header.empty()) return true;
    const BlockHeader parsed = ParseBlockHeader(header);
    // Split as stored, as every stub before UTF-8 did; then converted.
    if (parsed.marksRun)
        files_.runEntry = ReadStoredText(files_.storedText, parsed.runEntry, files_.record);
    name_ = ReadStoredText(files_.storedText, parsed.name, files_.record);
    if (NameEscapesFolder(name_)) refusal_ = " names a file outside the destination: ";
    if (NameHasDeviceSegment(name_)) refusal_ = " names a device: ";
    if (refusal_) return false;
    target_ = FillText("%\\%", files_.destination, name_);
    stamp_ = parsed.stamp;
    // Files in subfolders need their folder, made once for a run of files in
    // it; the destination alone exists.
    if (HasSeparator(name_)) {
        const Text folder = FolderOf(target_);
        if (!SameTextIgnoreCase(folder, files_.folder)) files_.host.CreateFolder(folder);
        files_.folder = folder;
    }
    // Only a file this run made takes further pieces: whatever else stands
    // at the name (put there by someone else) is never written to. The disk
    // is not asked: under Wine looking for a missing name costs as much as
    // creating the file.
    const bool continued = ListsPath(files_.created, target_);
    // One step per new file: the pieces of a continued file count once.
    if (!continued) files_.host.Step(Text());
    how_ = continued ? FileWrite::AppendExisting : FileWrite::CreateNew;
    writing_ = true;
    return true;
}

bool BlockWriter::Data(const char* bytes, size_t count) {
    if (files_.host.Stopped()) return false;
    dataSize_ += count;
    if (!writing_ || failed_) return true;
    files_.pending.append(bytes, count);
    if (files_.pending.size() >= kWriteChunk) Write(0);
    return true;
}

void BlockWriter::Write(uint32_t stamp) {
    if (!files_.host.WriteFile(target_, files_.pending, stamp, how_)) {
        failed_ = true;
        // Taken at once: the size and space queries below change it.
        errorText_ = files_.host.LastErrorText();
    } else if (how_ == FileWrite::CreateNew) {
        AddPath(files_.created, target_);
        how_ = FileWrite::AppendExisting;
    }
    files_.pending.clear();
}

void BlockWriter::Finish() {
    if (!writing_) return;
    if (!failed_) Write(stamp_);
    if (!failed_) return;
    files_.incomplete = true;
    ReportSaveFailure(files_.host, files_.failures, files_.destination, target_, errorText_,
                      dataSize_);
}

// Keeps the window alive while a group's bytes are read.
class GroupPace : public BlockContentSink {
  public:
    explicit GroupPace(ExtractHost& host) : host_(host) {}
    bool Content(const char*, size_t) override { return true; }
    void PieceRead() override { host_.PumpMessages(); }

  private:
    ExtractHost& host_;
};

class Extraction {
  public:
    Extraction(const ExtractOptions& options, ExtractHost& host, SaveFailures& failures)
        : options_(options), host_(host),
          failures_(failures), files_{
                                   options.destination, record_, host.StoredText(), host, failures,
                                   outcome_.runEntry} {
        record_.Clear();
        // Data is appended at most one read piece past a chunk. One buffer
        // for every block: a fresh one grown per block cost an allocation of
        // fresh pages for each block, more than the copying itself.
        files_.pending.reserve(kWriteChunk + kBlockReadPiece);
    }
    ExtractOutcome Run();

  private:
    enum class Step { NextVolume, Finish };

    Step ExtractVolume(int number, const Text& path);
    void CreateDestination();
    bool ReadBlocks(ByteSource& source, uint64_t offset, uint64_t end);
    bool ExtractBlock(ByteSource& source, const BlockFrame& frame);
    bool Settle(BlockWriter& writer, uint64_t offset, bool complete, const Text& problem);
    bool QueueGroup(ByteSource& source, const BlockFrame& frame);
    bool WriteOldestGroup();
    bool WriteGroups();
    void AbandonGroups();
    void WriteAgentCopy(ByteSource& source, const Text& volumePath);
    bool AskForVolume(int number, const Text& path);
    void Damaged(const Text& reason);
    void FinishWrites();

    const ExtractOptions& options_;
    ExtractHost& host_;
    SaveFailures& failures_;
    ExtractOutcome outcome_;
    TrailerRecord record_;
    // Counted over all volumes: only volume 1 carries the lists.
    uint32_t blockCount_ = 0;
    uint64_t listsEnd_ = 0;
    ExtractedFiles files_;
    int lateReported_ = 0;
    // Groups read and decoding, the oldest in slot firstGroup_.
    GroupJob groups_[kDecodeSlots];
    int firstGroup_ = 0;
    int pendingGroups_ = 0;
};

ExtractOutcome Extraction::Run() {
    const uint32_t start = host_.TickCount();
    bool proceed = true;
    const Text base = VolumeBaseName(options_.volumePath);
    int number = 1;
    Text path = options_.volumePath;
    host_.SetRange(0, 0, Text());
    for (;;) {
        if (host_.FileExists(path)) {
            if (ExtractVolume(number, path) == Step::Finish) break;
        } else if (number == 1) {
            outcome_.damage = FillText("the package file is missing: %", path);
        }
        if (!(record_.Flags() & kFlagMoreVolumes)) break;
        host_.RefuseAutoPlay();
        ++number;
        path = VolumeFileName(base, number);
        if (host_.Stopped()) break;
        if (options_.forcePrompt || !host_.FileExists(path)) proceed = AskForVolume(number, path);
        host_.Step(Text());
        if (!proceed || host_.Stopped()) break;
    }
    if (!proceed || host_.Stopped()) {
        outcome_.runEntry.clear();
        outcome_.cancelled = true;
    }
    // A product missing a file would be installed and reported as
    // installed.
    if (files_.incomplete) {
        outcome_.incomplete = true;
        outcome_.runEntry.clear();
    }
    host_.TraceLine(Text());
    host_.TraceLine(FillText("UnCompressTime: % MS", UIntToText(host_.TickCount() - start)));
    if (options_.paced) host_.WaitPumping(kFinishWaitMs);
    return outcome_;
}

Extraction::Step Extraction::ExtractVolume(int number, const Text& path) {
    const std::unique_ptr<ByteSource> source = host_.OpenVolume(path);
    if (!source) {
        Damaged(FillText("volume % cannot be opened: %", IntToText(number), path));
        return Step::Finish;
    }
    record_.Clear();
    ReadTrailer(*source, record_);
    const uint64_t offset = record_.DataOffset();
    if (number == 1)
        host_.TraceLine(FillText("FileInfo.FilesCount=%", UIntToText(record_.FileCount())));

    const uint32_t computed = ComputeChecksum(*source, record_.TrailerSize());
    outcome_.packageValid = ChecksumPasses(computed, record_.Checksum());
    if (!outcome_.packageValid) {
        // The run entry found so far stays; the caller runs nothing anyway.
        outcome_.damage =
            FillText("the checksum of volume % does not match: %", IntToText(number), path);
        host_.TraceLine(FillText("Damaged package: %", outcome_.damage));
        return Step::Finish;
    }

    uint64_t end = source->Size();
    if (IsPeImage(*source)) {
        const uint64_t logical = ReadLogicalSize(*source);
        if (logical > 0 && logical < end) end = logical;
    }
    host_.TraceLine(FillText("FileLen=%", UIntToText(end)));
    host_.TraceLine(
        FillText("% Volume % checked: %", UIntToText(host_.ProcessId()), IntToText(number), path));
    if (record_.Magic() != PackageMagic) return Step::NextVolume;

    if (number == 1) {
        const uint32_t files = record_.FileCount();
        host_.SetRange(files > INT_MAX ? INT_MAX : int(files), 0, Text());
    }
    CreateDestination();
    const bool read = ReadBlocks(*source, offset, end) && WriteGroups();
    AbandonGroups();
    // Before anyone is asked for the next disk or the agent is copied.
    FinishWrites();
    if (!read) return Step::Finish;
    if (number == 1 && !FileNamePart(options_.agentName).empty() && LooksLikeAgentHost(path))
        WriteAgentCopy(*source, path);
    return Step::NextVolume;
}

void Extraction::CreateDestination() {
    host_.CreateFolder(options_.destination);
    // Only an empty name is reported here; a folder that cannot be made
    // shows in the writes into it.
    if (options_.destination.empty())
        host_.ShowError(FillText("%<P><P>Unable to create Directory!<P><P>%", options_.destination,
                                 host_.LastErrorText()));
}

bool Extraction::ReadBlocks(ByteSource& source, uint64_t offset, uint64_t end) {
    while (end > offset && end - offset > kTrailerRoom) {
        host_.PumpMessages();
        if (host_.Stopped()) return false;
        BlockFrame frame;
        Text problem;
        if (!ReadBlockFrame(source, offset, end, &frame, &problem)) {
            Damaged(problem);
            return false;
        }
        offset = frame.next;
        ++blockCount_;
        // The lists have the shape of blocks and are passed over.
        const uint32_t lists = record_.ListCount();
        if (blockCount_ == lists) listsEnd_ = offset;
        if (blockCount_ <= lists) continue;
        // Blocks are written in order: a zlib block after the groups before it.
        const bool done = IsGroupBlock(frame) ? QueueGroup(source, frame)
                                              : WriteGroups() && ExtractBlock(source, frame);
        if (!done) return false;
    }
    return true;
}

bool Extraction::QueueGroup(ByteSource& source, const BlockFrame& frame) {
    if (pendingGroups_ == kDecodeSlots && !WriteOldestGroup()) return false;
    const int slot = (firstGroup_ + pendingGroups_) % kDecodeSlots;
    GroupJob& job = groups_[slot];
    GroupPace pace(host_);
    if (!ReadGroup(source, frame, job, pace)) {
        if (!host_.Stopped()) Damaged(job.problem);
        return false;
    }
    host_.StartDecode(slot, job);
    ++pendingGroups_;
    return true;
}

bool Extraction::WriteOldestGroup() {
    const int slot = firstGroup_;
    host_.AwaitDecode(slot);
    firstGroup_ = (slot + 1) % kDecodeSlots;
    --pendingGroups_;
    const GroupJob& job = groups_[slot];
    if (!job.problem.empty()) {
        Damaged(job.problem);
        return false;
    }
    size_t at = 0;
    const char* bytes = nullptr;
    size_t size = 0;
    while (NextGroupEntry(job.content, &at, &bytes, &size)) {
        host_.PumpMessages();
        BlockWriter writer(files_);
        // In pieces, as a block's content comes, so that the writes stay
        // the size of the ones of a block.
        bool complete = true;
        for (size_t done = 0; complete && done < size; done += kBlockReadPiece)
            complete = writer.Content(
                bytes + done, size - done < kBlockReadPiece ? size - done : kBlockReadPiece);
        if (!Settle(writer, job.offset, complete, Text())) return false;
    }
    return true;
}

bool Extraction::WriteGroups() {
    while (pendingGroups_ > 0)
        if (!WriteOldestGroup()) return false;
    return true;
}

// After a failure: the decoders are done with the jobs before they go.
void Extraction::AbandonGroups() {
    for (; pendingGroups_ > 0; --pendingGroups_) {
        host_.AwaitDecode(firstGroup_);
        firstGroup_ = (firstGroup_ + 1) % kDecodeSlots;
    }
}

bool Extraction::ExtractBlock(ByteSource& source, const BlockFrame& frame) {
    BlockWriter writer(files_);
    Text problem;
    const bool complete = StreamBlockContent(source, frame, writer, &problem);
    return Settle(writer, frame.offset, complete, problem);
}

// What a block's content that went through its writer leaves: written, or
// refused.
bool Extraction::Settle(BlockWriter& writer, uint64_t offset, bool complete, const Text& problem) {
    // Called off, not damaged: Run() withdraws the run entry.
    if (host_.Stopped()) return false;
    if (writer.Refusal()) {
        Damaged(BlockAt(offset) + writer.Refusal() + writer.Name());
        return false;
    }
    if (writer.HeaderTooLong()) {
        Damaged(FillText("% has a header longer than % bytes", BlockAt(offset),
                         UIntToText(kMaxBlockHeader)));
        return false;
    }
    if (!complete) {
        Damaged(problem);
        return false;
    }
    writer.Finish();
    return true;
}

void Extraction::WriteAgentCopy(ByteSource& source, const Text& volumePath) {
    Text copy;
    if (!MakeAgentCopy(source, listsEnd_, &copy)) {
        host_.TraceLine("No AU-Agent: the volume holds no stub with lists");
        return;
    }
    const Text target = FillText("%\\%", options_.destination, FileNamePart(options_.agentName));
    if (!host_.WriteFile(target, copy, host_.FileDosDate(volumePath), FileWrite::Replace)) {
        files_.incomplete = true;
        ReportSaveFailure(host_, failures_, options_.destination, target, host_.LastErrorText(),
                          copy.size());
        return;
    }
    host_.TraceLine(FillText("% New AU-Agent: %", UIntToText(host_.ProcessId()), target));
}

bool Extraction::AskForVolume(int number, const Text& path) {
    host_.EjectDisk(path);
    bool proceed = true;
    do {
        // From the original text each time, so every disk shows its number.
        const Text prompt =
            ReplaceAllIgnoreCase(options_.promptText, "<DISK_NUM>", IntToText(number));
        proceed = host_.AskForDisk(prompt, options_.promptTitle, options_.buttonCaptions,
                                   options_.charset);
        host_.WaitPumping(kPromptWaitMs);
    } while (!host_.FileExists(path) && proceed);
    return proceed;
}

// Files written behind the extraction that failed: reported as though they
// had failed at once.
void Extraction::FinishWrites() {
    const LateWriteFailures* late = host_.FinishWrites();
    if (!late || late->count == lateReported_) return;
    files_.incomplete = true;
    if (lateReported_ == 0)
        ReportSaveFailure(host_, failures_, options_.destination, late->firstPath, late->firstError,
                          late->firstSize);
    lateReported_ = late->count;
}

void Extraction::Damaged(const Text& reason) {
    outcome_.packageValid = false;
    outcome_.runEntry.clear();
    outcome_.damage = reason;
    host_.TraceLine(FillText("Damaged package: %", reason));
}

} // namespace

ExtractOutcome ExtractPackage(const ExtractOptions& options, ExtractHost& host,
                              SaveFailures& failures) {
    return Extraction(options, host, failures).Run();
}

} // namespace zelkor
