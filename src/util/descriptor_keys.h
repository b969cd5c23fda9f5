// Sections and keys of the update descriptors that the setup run reads as
// well as the agent, and the message-box texts that both look up (their
// English defaults are their names): one copy of each name in the program.
#pragma once

namespace zelkor {

inline constexpr char kUnInstallSection[] = "UnInstall";
inline constexpr char kNewSetupSection[] = "NewSetup";
inline constexpr char kStartUpLinkKey[] = "StartUpLink";
inline constexpr char kCheckforNewUpdateLinkKey[] = "CheckforNewUpdateLink";
inline constexpr char kRemoveStartUpShortcutKey[] = "RemoveStartUpShortcut";
inline constexpr char kRemoveCheckForNewUpdateShortcutKey[] = "RemoveCheckForNewUpdateShortcut";
inline constexpr char kBtnTextKey[] = "BtnText";
inline constexpr char kConfirmText[] = "Confirm";
inline constexpr char kAttentionText[] = "Attention";
inline constexpr char kErrorText[] = "Error";

} // namespace zelkor
