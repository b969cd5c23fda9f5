/*
 * Reads a package's descriptor: the trailer record, then two or three length-prefixed lists that
 * start at the record's data offset and must end before the trailer. Both constructors lead into
 * Read; a path that cannot be opened, a wrong magic or a list that overruns leaves a zero record
 * and empty lists. Flag accessors test bits of the record. List accessors pick items by index, and
 * only the names meant to be read go through Texts and the reader given at construction. The
 * ByteSource constructor leaves that reader null.
 */
#include "package/file_info.h"

#include "package/cluster_size.h"
#include "util/lists.h"
#include "util/path_text.h"

namespace zelkor {
namespace {

// One length-prefixed list at `*position`, which must end by `limit`.
bool ReadList(ByteSource& source, uint64_t* position, uint64_t limit, Text* list) {
    // The subtraction comes after the order check, so it cannot wrap. For example, position 100
    // and limit 110 leave 10 bytes: 4 for the length, so the length may be at most 6.
    if (*position > limit || limit - *position < 4) return false;
    bool ok = false;
    const uint32_t length = ReadU32At(source, *position, &ok);
    // The check above already made sure at least 4 bytes remain here, so this subtraction cannot
    // wrap either.
    if (!ok || length > limit - *position - 4) return false;
    list->resize(length);
    // A length of 0 reads nothing. A short read counts as a failure, so a truncated file never
    // yields a partial list.
    if (length > 0 && source.ReadAt(*position + 4, &(*list)[0], length) != length) return false;
    *position += 4 + static_cast<uint64_t>(length);
    return true;
}

Text Item(const Text& list, int index) {
    return ListItem(list, index, Text());
}

} // namespace

TGFileInfo::TGFileInfo(const Text& path, StoredTextReader reader) : reader_(reader) {
    std::unique_ptr<ByteSource> source = OpenFileSource(path);
    if (source) Read(*source);
}

TGFileInfo::TGFileInfo(ByteSource& source) {
    Read(source);
}

void TGFileInfo::Read(ByteSource& source) {
    TrailerPlace place;
    if (!ReadTrailer(source, record_, &place) || record_.Magic() != PackageMagic) return;

    uint64_t position = record_.DataOffset();
    const bool complete =
        ReadList(source, &position, place.start, &languageTable_) &&
        ReadList(source, &position, place.start, &updateList_) &&
        (record_.ListCount() <= 2 || ReadList(source, &position, place.start, &webList_));
    if (!complete) {
        // Lists running past the trailer mean a damaged package: nothing of
        // it may steer the run, not even its flags.
        record_.Clear();
        languageTable_.clear();
        updateList_.clear();
        webList_.clear();
        return;
    }
    // Blocks start right after the last list that was read.
    blocksOffset_ = position;
    hasPackage_ = true;
    // The language table alone is converted once, here; the other lists stay as stored, and their
    // readable items are converted when they are asked for.
    languageTable_ = Texts(languageTable_);
}

Text TGFileInfo::Texts(const Text& stored) const {
    return ReadStoredText(reader_, stored, record_);
}

bool TGFileInfo::AskBeforeExtract() const {
    return record_.Flags() & kFlagAskBeforeExtract;
}
bool TGFileInfo::MoreVolumes() const {
    return record_.Flags() & kFlagMoreVolumes;
}
bool TGFileInfo::SpannedMedia() const {
    return record_.Flags() & kFlagSpannedMedia;
}
bool TGFileInfo::ShowActivityBar() const {
    return record_.Flags() & kFlagShowActivityBar;
}
bool TGFileInfo::AgentLog() const {
    return record_.Flags() & kFlagAgentLog;
}

Text TGFileInfo::GetUpdateBaseUrl() const {
    return Item(updateList_, 0);
}
Text TGFileInfo::GetInfoFileName() const {
    return FileNamePart(Texts(Item(updateList_, 1)));
}
Text TGFileInfo::GetOriginalFileName() const {
    return BaseNameOfFileName(GetInfoFileName()) + ".original";
}
Text TGFileInfo::GetAgentExeName() const {
    return Texts(Item(updateList_, 2));
}
Text TGFileInfo::GetAgentTokenItem() const {
    return Item(updateList_, 3);
}
bool TGFileInfo::IsHiddenSetup() const {
    // Only the exact text "1" counts; any other value, or a missing item, reads as false.
    return Item(updateList_, 4) == "1";
}

Text TGFileInfo::GetWebBaseUrl() const {
    return Item(webList_, 0);
}
Text TGFileInfo::GetWebSetupName() const {
    return Texts(Item(webList_, 1));
}
bool TGFileInfo::SkipLocalWebSetup() const {
    return Item(webList_, 2) == "1";
}
Text TGFileInfo::GetWebTokenItem() const {
    return Item(webList_, 3);
}
Text TGFileInfo::GetWebSetupSize() const {
    return Item(webList_, 4);
}
Text TGFileInfo::GetPublisherKey() const {
    return Item(updateList_, 5);
}
Text TGFileInfo::GetWebPublisherKey() const {
    return Item(webList_, 5);
}
Text TGFileInfo::GetWebSetupDigest() const {
    return Item(webList_, 6);
}

double TGFileInfo::GetSpaceNeeded(const Text& path) const {
    return SpaceNeededForCluster(record_, GetClusterSize(path));
}

bool ReadTrailer(const Text& path, TrailerRecord& record) {
    std::unique_ptr<ByteSource> source = OpenFileSource(path);
    // A file that cannot be opened reads as having no trailer.
    return source && ReadTrailer(*source, record);
}

uint32_t ComputeChecksum(const Text& path, uint32_t trailerSize) {
    std::unique_ptr<ByteSource> source = OpenFileSource(path);
    // An empty file sums to 0.
    if (!source) return 0;
    return ComputeChecksum(*source, trailerSize);
}

} // namespace zelkor
