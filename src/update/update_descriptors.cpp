#include "update/update_descriptors.h"

#include "update/agent_clock.h"
#include "util/descriptor_keys.h"
#include "util/run_ui.h"
#include "util/switches.h"

namespace zelkor {
namespace {

constexpr const char* kOriginalSetup = kInstalledSection;
constexpr const char* kUpdateInProgress = "UpdateInProgress";
constexpr const char* kUpdateAgentTime = "UpdateAgentTime";
constexpr const char* kDirectories = "Directories";
constexpr const char* kUnInstall = kUnInstallSection;
constexpr const char* kMsgBox = "MsgBox";
constexpr const char* kNewSetup = kNewSetupSection;
constexpr const char* kAutoInformSection = "AutoInform";

// The one place where names become texts for the file: every reader below
// goes through it, and one writer per value type keeps each accessor a
// single call.
Text ReadText(IniFile& file, const char* section, const char* key, const char* defaultValue) {
    return file.Read(section, key, defaultValue);
}

int64_t ReadNumber(IniFile& file, const char* section, const char* key, int64_t defaultValue) {
    return DescriptorNumber(ReadText(file, section, key, ""), defaultValue);
}

int32_t ReadNumber32(IniFile& file, const char* section, const char* key, int32_t defaultValue) {
    return DescriptorNumber32(ReadText(file, section, key, ""), defaultValue);
}

bool ReadFlag(IniFile& file, const char* key) {
    return DescriptorFlag(ReadText(file, kNewSetup, key, "0"));
}

bool WriteNumber(IniFile& file, const char* key, int64_t value) {
    return file.Write(kOriginalSetup, key, IntToText(value));
}

} // namespace

int64_t DescriptorNumber(const Text& stored, int64_t defaultValue) {
    int64_t value = 0;
    return ParseSwitchInt(stored, value) ? value : defaultValue;
}

int32_t DescriptorNumber32(const Text& stored, int32_t defaultValue) {
    return int32_t(uint32_t(uint64_t(DescriptorNumber(stored, defaultValue))));
}

bool DescriptorFlag(const Text& stored) {
    return stored == "1";
}

Text InstalledDescriptor::Read(const char* section, const char* key,
                               const char* defaultValue) const {
    return ReadText(file_, section, key, defaultValue);
}

int64_t InstalledDescriptor::ProbeSecondsInterval() const {
    return ReadNumber(file_, kOriginalSetup, "ProbeSecondsInterval", 0);
}
int64_t InstalledDescriptor::ProbeSecondsLast() const {
    return ReadNumber(file_, kOriginalSetup, "ProbeSecondsLast", 0);
}
int64_t InstalledDescriptor::PublicationSequence() const {
    return ReadNumber(file_, kOriginalSetup, "PublicationSequence", 0);
}
int64_t InstalledDescriptor::ReAskSecondsInterval() const {
    return ReadNumber(file_, kOriginalSetup, "ReAskSecondsInterval", 0);
}
int64_t InstalledDescriptor::ReAskSecondsLast() const {
    return ReadNumber(file_, kOriginalSetup, "ReAskSecondsLast", 0);
}
int32_t InstalledDescriptor::VersionOriginal() const {
    return ReadNumber32(file_, kOriginalSetup, "VersionOriginal", 0);
}
int32_t InstalledDescriptor::Stamp() const {
    return ReadNumber32(file_, kOriginalSetup, "Stamp", 0);
}
Text InstalledDescriptor::ProgramName() const {
    return Read(kOriginalSetup, "ProgramName", "");
}
Text InstalledDescriptor::TargetDir() const {
    return Read(kDirectories, "TargetDir", "");
}
Text InstalledDescriptor::SharedDir() const {
    return Read(kDirectories, "SharedDir", "");
}
Text InstalledDescriptor::AuxiliaryDir() const {
    return Read(kDirectories, "AuxiliaryDir", "");
}
Text InstalledDescriptor::StartUpLink() const {
    return Read(kUnInstall, kStartUpLinkKey, "");
}
Text InstalledDescriptor::CheckforNewUpdateLink() const {
    return Read(kUnInstall, kCheckforNewUpdateLinkKey, "");
}
Text InstalledDescriptor::BtnText() const {
    return Read(kMsgBox, kBtnTextKey, kDefaultButtonTexts);
}
Text InstalledDescriptor::Error() const {
    return Read(kMsgBox, kErrorText, kErrorText);
}
Text InstalledDescriptor::Confirm() const {
    return Read(kMsgBox, kConfirmText, kConfirmText);
}
Text InstalledDescriptor::Attention() const {
    return Read(kMsgBox, kAttentionText, kAttentionText);
}
int32_t InstalledDescriptor::CharSet() const {
    return ReadNumber32(file_, kMsgBox, "CharSet", 0);
}
Text InstalledDescriptor::FontName() const {
    return Read(kMsgBox, "FontName", kDefaultFontFace);
}
int32_t InstalledDescriptor::FontSize() const {
    return ReadNumber32(file_, kMsgBox, "FontSize", 8);
}
Text InstalledDescriptor::GetAUText(const char* key, const char* defaultValue) const {
    return Read("AutoUpdate", key, defaultValue);
}

bool InstalledDescriptor::SetProbeSecondsInterval(int64_t seconds) {
    return WriteNumber(file_, "ProbeSecondsInterval", seconds);
}
bool InstalledDescriptor::SetPublicationSequence(int64_t sequence) {
    return WriteNumber(file_, "PublicationSequence", sequence);
}
bool InstalledDescriptor::SetReAskSecondsInterval(int64_t seconds) {
    return WriteNumber(file_, "ReAskSecondsInterval", seconds);
}
bool InstalledDescriptor::WriteTime(const char* key, int64_t time) {
    Text companion = "__";
    companion += key;
    const IniEntry entries[] = {{kOriginalSetup, key, IntToText(time)},
                                {kOriginalSetup, companion.c_str(), ReadableAgentTime(time)}};
    return file_.Write(entries, 2);
}
bool InstalledDescriptor::SetProbeSecondsLast(int64_t time) {
    return WriteTime("ProbeSecondsLast", time);
}
bool InstalledDescriptor::SetReAskSecondsLast(int64_t time) {
    return WriteTime("ReAskSecondsLast", time);
}
bool InstalledDescriptor::SetVersionOriginal(int32_t version) {
    return WriteNumber(file_, "VersionOriginal", version);
}
bool InstalledDescriptor::SetInstalledStamp(int32_t stamp) {
    return WriteNumber(file_, "Stamp", stamp);
}

bool InstalledDescriptor::RecordOffer(int64_t time, int32_t stamp) {
    const IniEntry entries[] = {{kOriginalSetup, "ReAskSecondsLast", IntToText(time)},
                                {kOriginalSetup, "__ReAskSecondsLast", ReadableAgentTime(time)},
                                {kOriginalSetup, "Stamp", IntToText(stamp)}};
    return file_.Write(entries, 3);
}
bool InstalledDescriptor::RecordInstalled(int32_t version, int64_t sequence, bool endsUpdate) {
    IniEntry entries[3] = {{kOriginalSetup, "VersionOriginal", IntToText(version)}};
    size_t count = 1;
    if (sequence) entries[count++] = {kOriginalSetup, "PublicationSequence", IntToText(sequence)};
    if (endsUpdate) entries[count++] = {kOriginalSetup, kUpdateInProgress, Text()};
    return file_.Write(entries, count);
}
bool InstalledDescriptor::UpdateInProgress(int32_t& stamp, uint32_t& agentTime) const {
    const Text stored = Read(kOriginalSetup, kUpdateInProgress, "");
    if (stored.empty()) return false;
    stamp = DescriptorNumber32(stored, 0);
    agentTime = uint32_t(DescriptorNumber32(Read(kOriginalSetup, kUpdateAgentTime, ""), 0));
    return true;
}
bool InstalledDescriptor::UpdateInProgress(int32_t& stamp) const {
    uint32_t agentTime = 0;
    return UpdateInProgress(stamp, agentTime);
}
bool InstalledDescriptor::SetUpdateInProgress(int32_t stamp, uint32_t agentTime) {
    const IniEntry entries[] = {{kOriginalSetup, kUpdateInProgress, IntToText(stamp)},
                                {kOriginalSetup, kUpdateAgentTime, UIntToText(agentTime)}};
    return file_.Write(entries, 2);
}
bool InstalledDescriptor::ClearUpdateInProgress() {
    return file_.Write(kOriginalSetup, kUpdateInProgress, Text());
}

Text DownloadedDescriptor::Read(const char* section, const char* key) const {
    return ReadText(file_, section, key, "");
}

bool DownloadedDescriptor::Overridden(int index, const char* key) const {
    // The file is read only when the override leaves the flag to it.
    if (overrides_.values[index] != kOverrideUnset) return overrides_.values[index] == 1;
    return ReadFlag(file_, key);
}

Text DownloadedDescriptor::DownloadURL_UPDATE() const {
    return Read(kNewSetup, "DownloadURL_UPDATE");
}
Text DownloadedDescriptor::NameOfUpdateFile() const {
    return Read(kNewSetup, "NameOfUpdateFile");
}
int32_t DownloadedDescriptor::SizeOfUpdateFile() const {
    return ReadNumber32(file_, kNewSetup, "SizeOfUpdateFile", 0);
}
bool DownloadedDescriptor::RequestConfirmationBeforeDownload() const {
    return Overridden(kOverrideConfirmDownload, "RequestConfirmationBeforeDownload");
}
bool DownloadedDescriptor::RequestConfirmationBeforeInstall() const {
    return Overridden(kOverrideConfirmInstall, "RequestConfirmationBeforeInstall");
}
bool DownloadedDescriptor::BackgroundUpdate() const {
    return Overridden(kOverrideBackgroundUpdate, "BackgroundUpdate");
}
Text DownloadedDescriptor::ShutDownMethod() const {
    return Read(kNewSetup, "ShutDownMethod");
}
bool DownloadedDescriptor::RestartProcess() const {
    return Overridden(kOverrideRestartProcess, "RestartProcess");
}
bool DownloadedDescriptor::InformFinish() const {
    return Overridden(kOverrideInformFinish, "InformFinish");
}
Text DownloadedDescriptor::RunningProcess() const {
    return Read(kNewSetup, "RunningProcess");
}
Text DownloadedDescriptor::ProgramName() const {
    return Read(kNewSetup, "ProgramName");
}
int32_t DownloadedDescriptor::VersionNew() const {
    return ReadNumber32(file_, kNewSetup, "VersionNew", 0);
}
int32_t DownloadedDescriptor::Stamp() const {
    return ReadNumber32(file_, kNewSetup, "Stamp", 0);
}
Text DownloadedDescriptor::ValidVersions() const {
    return Read(kNewSetup, "ValidVersions");
}
bool DownloadedDescriptor::RemoveStartUpShortcut() const {
    return ReadFlag(file_, kRemoveStartUpShortcutKey);
}
bool DownloadedDescriptor::RemoveCheckForNewUpdateShortcut() const {
    return ReadFlag(file_, kRemoveCheckForNewUpdateShortcutKey);
}
bool DownloadedDescriptor::AutoInform() const {
    return ReadNumber(file_, "General", "AutoInform", 0) == 1;
}
Text DownloadedDescriptor::DownloadURL_INFORM() const {
    return Read(kAutoInformSection, "DownloadURL_INFORM");
}
Text DownloadedDescriptor::NameOfInformFile() const {
    return Read(kAutoInformSection, "NameOfInformFile");
}
int32_t DownloadedDescriptor::SizeOfInformFile() const {
    return ReadNumber32(file_, kAutoInformSection, "SizeOfInformFile", 0);
}
int32_t DownloadedDescriptor::AutoInformW() const {
    return ReadNumber32(file_, kAutoInformSection, "AutoInformW", kDefaultInformSize);
}
int32_t DownloadedDescriptor::AutoInformH() const {
    return ReadNumber32(file_, kAutoInformSection, "AutoInformH", kDefaultInformSize);
}

} // namespace zelkor
