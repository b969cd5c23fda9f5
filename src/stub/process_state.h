// Process-wide state of one run, written once by the entry before the
// dispatch and read by the rest of the program: leaves get what they need
// of it as parameters.
#pragma once

#include "package/file_info.h"
#include "update/agent_state.h"
#include "util/text.h"

namespace zelkor {

// The descriptor of the running executable; valid from the start of
// StubMain until DoRunStubWin returns.
const TGFileInfo& OwnDescriptor();
void SetOwnDescriptor(const TGFileInfo* descriptor);

bool ThisIs_AutoUpdateProg();
void SetThisIs_AutoUpdateProg(bool value);

// The class looked for by the single-instance test and registered by WinMain.
const Text& InstanceClassName();
void SetInstanceClassName(const Text& name);

// The agent's state in this process.
AgentState& Agent();
// Its transient overrides as the override list text, and set from one.
Text EncodeTransientOverrides();
void DecodeTransientOverrides(const Text& list);

} // namespace zelkor
