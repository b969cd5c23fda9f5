/*
 * Writes the block report for inspection. InspectBlocks walks the volumes with a BlockLines
 * visitor, which adds a few lines per volume and one line per block. A file block's content is
 * streamed through BlockSummary, which keeps the header text and only counts the data bytes. A
 * group block is read and decoded whole, and each of its entries is framed in memory as a stored
 * block so that FileBlockText reports it as it would a block of its own. The first problem ends
 * the report with a BlocksProblem line and no closing count.
 */
#include "block_report.h"

#include "code_page.h"
#include "dos_time.h"
#include "package_report.h"
#include "package/block_header.h"
#include "package/block_stream.h"
#include "package/solid_group.h"
#include "util/lists.h"
#include "volume_walk.h"

namespace zelkor {
namespace {

// Keeps the header, counts the data.
class BlockSummary : public HeaderSplitter {
  public:
    const std::string& HeaderText() const { return header_; }
    uint64_t DataSize() const { return dataSize_; }

  protected:
    // Only the header text is kept; data bytes are just counted, so a block of any size costs no
    // more memory than its header.
    bool Header(const Text& header) override {
        header_ = header;
        return true;
    }
    bool Data(const char*, size_t count) override {
        dataSize_ += count;
        return true;
    }

  private:
    std::string header_;
    uint64_t dataSize_ = 0;
};

std::string FileBlockText(ByteSource& source, const BlockFrame& frame, const CodePageTable& names,
                          std::string* problem) {
    BlockSummary summary;
    if (!StreamBlockContent(source, frame, summary, problem)) {
        // A failure that names no problem is taken to be a header past the reader's limit.
        if (problem->empty()) *problem = "a header longer than " + std::to_string(kMaxBlockHeader);
        return std::string();
    }
    // A block with no header at all and one with an empty header are reported differently.
    if (!summary.HeaderSeen()) return " skipped (no header)";
    if (summary.HeaderText().empty()) return " skipped (empty header)";
    const BlockHeader header = ParseBlockHeader(summary.HeaderText());
    // The name shown is the header's first list item, decoded from the code page, while the parsed
    // header gives the stamp and the name that is checked for leaving the folder.
    return " name=" + names.Quote(ListItem(summary.HeaderText(), 0, Text())) +
           " stamp=" + std::to_string(header.stamp) + " time=" + DosDateTimeText(header.stamp) +
           " data=" + std::to_string(summary.DataSize()) +
           (NameEscapesFolder(header.name) ? " escapes" : "");
}

// Reads nothing more: the group's bytes are read whole.
class NoPace : public BlockContentSink {
  public:
    // Accepts every piece, so reading the group goes on without pause.
    bool Content(const char*, size_t) override { return true; }
};

// One line per entry of the group: as a block of its own would show.
std::string GroupText(ByteSource& source, const BlockFrame& frame, const CodePageTable& names,
                      std::string* problem) {
    GroupJob job;
    NoPace pace;
    if (!ReadGroup(source, frame, job, pace) || !DecodeGroup(job)) {
        *problem = job.problem;
        return std::string();
    }
    std::string text = " content=" + std::to_string(job.content.size()) + "\n";
    size_t at = 0;
    const char* bytes = nullptr;
    size_t size = 0;
    for (int entry = 1; NextGroupEntry(job.content, &at, &bytes, &size); ++entry) {
        BlockFrame stored;
        stored.offset = 0;
        // A negative length makes the frame read as stored, so FileBlockText takes the entry's
        // bytes raw.
        stored.length = -int32_t(size);
        stored.size = uint32_t(size);
        // The entry as a stored block, from 4 bytes before its content.
        std::string framed = std::string(4, '\0') + std::string(bytes, size);
        MemoryByteSource framedSource(framed);
        std::string entryProblem;
        const std::string line = FileBlockText(framedSource, stored, names, &entryProblem);
        text += "  Entry" + std::to_string(entry) + ":" +
                (entryProblem.empty() ? line : " " + entryProblem) + "\n";
    }
    // Drops the last line break, because Block adds its own after the text; with no entries, this
    // removes the break after the content line.
    text.pop_back();
    return text;
}

class BlockLines : public VolumeVisitor {
  public:
    explicit BlockLines(unsigned codePage) : names_(codePage) {}
    void Volume(int number, const std::string& path, ByteSource* source,
                const TrailerRecord& record, ChecksumState checksum) override {
        const std::string volume = "Volume" + std::to_string(number);
        report += volume + ": " + QuoteText(path) + "\n";
        // A null source marks a volume that is missing, and it gets only a Missing line.
        if (!source) {
            report += volume + ".Missing: yes\n";
            return;
        }
        report += volume + ".DataOffset: " + std::to_string(record.DataOffset()) + "\n";
        report += volume + ".ChecksumVerdict: " + ChecksumStateText(checksum) + "\n";
        if (record.Magic() != PackageMagic) report += volume + ".MagicMatches: no\n";
    }
    bool Block(ByteSource& source, const BlockFrame& frame, uint32_t number, bool list) override {
        // The last block number seen becomes the count on the closing Blocks line.
        blocks = number;
        std::string line =
            "Block" + std::to_string(number) + ": offset=" + std::to_string(frame.offset);
        // The lists are raw bytes behind a length, never inflated.
        if (list) {
            report += line + " list length=" + std::to_string(frame.size) + "\n";
            return true;
        }
        const bool group = IsGroupBlock(frame);
        line += std::string(group                ? " lzma"
                            : frame.Compressed() ? " zlib"
                                                 : " stored") +
                " length=" + std::to_string(frame.length);
        std::string problem;
        const std::string text = group ? GroupText(source, frame, names_, &problem)
                                       : FileBlockText(source, frame, names_, &problem);
        // On a problem, the block line is kept without its details and the problem line follows
        // it.
        if (!problem.empty()) {
            report += line + "\n";
            Problem(problem);
            return false;
        }
        report += line + text + "\n";
        return true;
    }
    void Problem(const std::string& problem) override {
        report += "BlocksProblem: " + problem + "\n";
        stopped = true;
    }

    std::string report;
    uint32_t blocks = 0;
    bool stopped = false;

  private:
    CodePageTable names_;
};

} // namespace

std::string InspectBlocks(const std::string& firstVolume, unsigned codePage) {
    BlockLines lines(codePage);
    WalkVolumes(firstVolume, true, lines);
    // A stopped report leaves out the Blocks count.
    if (lines.stopped) return lines.report;
    return lines.report + "Blocks: " + std::to_string(lines.blocks) + "\n";
}

} // namespace zelkor
