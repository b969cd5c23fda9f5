// TGFileInfo: the descriptor of a package file (trailer and descriptor lists).
#pragma once

#include <string>

#include "package/package_text.h"
#include "package/trailer.h"
#include "util/text.h"

namespace zelkor {

class TGFileInfo {
  public:
    // Missing file or empty path: zero record, empty lists. With a reader,
    // the texts meant to be read (language table, file names) come as it
    // gives them; addresses, tokens and keys always as stored.
    explicit TGFileInfo(const Text& path, StoredTextReader reader = nullptr);
    explicit TGFileInfo(ByteSource& source);

    const TrailerRecord& Record() const { return record_; }
    // True when the magic matched and the descriptor lists lay within the
    // package; a damaged package reads as none (zero record, empty lists).
    bool HasPackage() const { return hasPackage_; }

    const Text& LanguageTable() const { return languageTable_; }
    const Text& UpdateList() const { return updateList_; }
    const Text& WebList() const { return webList_; }
    // Offset of the first byte after the descriptor lists (the first block).
    uint64_t BlocksOffset() const { return blocksOffset_; }

    bool AskBeforeExtract() const;
    bool MoreVolumes() const;
    bool SpannedMedia() const;
    bool ShowActivityBar() const;
    bool AgentLog() const;
    uint8_t WebInstaller() const { return record_.WebInstaller(); }
    uint8_t ConfirmDownload() const { return record_.ConfirmDownload(); }
    uint8_t CreateAgent() const { return record_.CreateAgent(); }
    uint8_t AutoUpdateProg() const { return record_.AutoUpdateProg(); }

    Text GetUpdateBaseUrl() const;
    Text GetInfoFileName() const;
    Text GetOriginalFileName() const;
    Text GetAgentExeName() const;
    Text GetAgentTokenItem() const;
    bool IsHiddenSetup() const;
    Text GetWebBaseUrl() const;
    Text GetWebSetupName() const;
    bool SkipLocalWebSetup() const;
    Text GetWebTokenItem() const;
    Text GetWebSetupSize() const;
    // The publisher's key (update and web item 5) and the SHA-256 of the
    // full installer that a web installer takes (web item 6): see
    // trust/publication.h. Empty in a package built without a key.
    Text GetPublisherKey() const;
    Text GetWebPublisherKey() const;
    Text GetWebSetupDigest() const;

    // Bytes needed on the drive of `path` (cluster size from the platform).
    double GetSpaceNeeded(const Text& path) const;

    // Localised texts from the language table, in the user's language with
    // English as the fallback; the default where there is no translation.
    Text GetLangText(const Text& key, const Text& defaultValue) const;
    // The same for literal keys and defaults: their texts are built once, here,
    // instead of at every call site.
    Text GetLangText(const char* key, const char* defaultValue) const;
    int GetLangCharset() const;
    int GetLangFontSize() const;
    Text GetLangFontName() const;

  private:
    void Read(ByteSource& source);
    Text Texts(const Text& stored) const;

    StoredTextReader reader_ = nullptr;
    TrailerRecord record_{};
    Text languageTable_;
    Text updateList_;
    Text webList_;
    uint64_t blocksOffset_ = 0;
    bool hasPackage_ = false;
};

// The path forms of ReadTrailer and ComputeChecksum; a file that cannot be
// opened reads as an empty one.
bool ReadTrailer(const Text& path, TrailerRecord& record);
uint32_t ComputeChecksum(const Text& path, uint32_t trailerSize);

} // namespace zelkor
