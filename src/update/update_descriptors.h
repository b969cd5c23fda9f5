// The installed (".original") and downloaded (".info") update descriptors:
// one typed reader per key with the default the agent relies on, and the
// writers of the keys the agent keeps up to date. Every call reads or
// writes the file anew: a value changed on disk is seen at the next read.
#pragma once

#include <cstdint>

#include "update/ini_file.h"
#include "update/transient_overrides.h"
#include "util/run_ui.h"
#include "util/text.h"

namespace zelkor {

// The value types of the descriptors, from stored text.
// number: signed 64-bit (decimal, or hexadecimal after $, x or 0x);
// anything else gives the default.
int64_t DescriptorNumber(const Text& stored, int64_t defaultValue);
// number32: the low 32 bits of the number, as a signed 32-bit value.
int32_t DescriptorNumber32(const Text& stored, int32_t defaultValue);
// flag: true exactly for "1".
bool DescriptorFlag(const Text& stored);

// The section that every good installed descriptor holds.
inline constexpr char kInstalledSection[] = "OriginalSetup";
constexpr const char* kDefaultButtonTexts = kDefaultButtonCaptions;
constexpr int32_t kDefaultInformSize = 360;

class InstalledDescriptor {
  public:
    explicit InstalledDescriptor(IniFile& file) : file_(file) {}
    InstalledDescriptor(const InstalledDescriptor&) = delete;
    InstalledDescriptor& operator=(const InstalledDescriptor&) = delete;

    int64_t ProbeSecondsInterval() const;
    int64_t ProbeSecondsLast() const;
    // The sequence of the signed publication last acted on (installed or
    // shown); a signed agent takes only later ones.
    int64_t PublicationSequence() const;
    int64_t ReAskSecondsInterval() const;
    int64_t ReAskSecondsLast() const;
    int32_t VersionOriginal() const;
    int32_t Stamp() const;
    Text ProgramName() const;
    Text TargetDir() const;
    Text SharedDir() const;
    Text AuxiliaryDir() const;
    Text StartUpLink() const;
    Text CheckforNewUpdateLink() const;
    Text BtnText() const;
    Text Error() const;
    Text Confirm() const;
    Text Attention() const;
    int32_t CharSet() const;
    Text FontName() const;
    int32_t FontSize() const;
    // A text of section "AutoUpdate".
    Text GetAUText(const char* key, const char* defaultValue = "") const;

    bool SetProbeSecondsInterval(int64_t seconds);
    bool SetPublicationSequence(int64_t sequence);
    bool SetReAskSecondsInterval(int64_t seconds);
    // The time, then its readable "__" companion.
    bool SetProbeSecondsLast(int64_t time);
    bool SetReAskSecondsLast(int64_t time);
    bool SetVersionOriginal(int32_t version);
    bool SetInstalledStamp(int32_t stamp);

    // One rewrite each: values that belong together are never found apart.
    // A publication offered: the time of the offer and its stamp.
    bool RecordOffer(int64_t time, int32_t stamp);
    // A publication acted on: its version and, when it was signed (not 0),
    // its sequence; `endsUpdate` also clears the update in progress.
    bool RecordInstalled(int32_t version, int64_t sequence, bool endsUpdate);

    // The update in progress, by the stamp of its publication and the
    // time stamp of the agent that runs it (its setup folder's name comes
    // from it, and the update may replace the agent): recorded before its
    // download and cleared when it ends in any way the agent sees, so that
    // one found at a start was cut short (a kill, a crash, a power loss).
    // False when there is none.
    bool UpdateInProgress(int32_t& stamp, uint32_t& agentTime) const;
    bool UpdateInProgress(int32_t& stamp) const;
    bool SetUpdateInProgress(int32_t stamp, uint32_t agentTime);
    bool ClearUpdateInProgress();

  private:
    Text Read(const char* section, const char* key, const char* defaultValue) const;
    bool WriteTime(const char* key, int64_t time);

    IniFile& file_;
};

class DownloadedDescriptor {
  public:
    // The overrides apply to the five overridable flags.
    DownloadedDescriptor(IniFile& file, const TransientOverrides& overrides)
        : file_(file), overrides_(overrides) {}
    DownloadedDescriptor(const DownloadedDescriptor&) = delete;
    DownloadedDescriptor& operator=(const DownloadedDescriptor&) = delete;

    Text DownloadURL_UPDATE() const;
    Text NameOfUpdateFile() const;
    int32_t SizeOfUpdateFile() const;
    bool RequestConfirmationBeforeDownload() const;
    bool RequestConfirmationBeforeInstall() const;
    bool BackgroundUpdate() const;
    Text ShutDownMethod() const;
    bool RestartProcess() const;
    bool InformFinish() const;
    Text RunningProcess() const;
    Text ProgramName() const;
    int32_t VersionNew() const;
    int32_t Stamp() const;
    Text ValidVersions() const;
    bool RemoveStartUpShortcut() const;
    bool RemoveCheckForNewUpdateShortcut() const;
    bool AutoInform() const;
    Text DownloadURL_INFORM() const;
    Text NameOfInformFile() const;
    int32_t SizeOfInformFile() const;
    int32_t AutoInformW() const;
    int32_t AutoInformH() const;

  private:
    Text Read(const char* section, const char* key) const;
    bool Overridden(int index, const char* key) const;

    IniFile& file_;
    const TransientOverrides& overrides_;
};

} // namespace zelkor
