#include "stub/process_state.h"

namespace zelkor {
namespace {

const TGFileInfo* ownDescriptor = nullptr;
bool isAutoUpdateProg = false;
Text instanceClassName;

} // namespace

const TGFileInfo& OwnDescriptor() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static const TGFileInfo& none = *new TGFileInfo(Text());
    return ownDescriptor ? *ownDescriptor : none;
}
void SetOwnDescriptor(const TGFileInfo* descriptor) {
    ownDescriptor = descriptor;
}

bool ThisIs_AutoUpdateProg() {
    return isAutoUpdateProg;
}
void SetThisIs_AutoUpdateProg(bool value) {
    isAutoUpdateProg = value;
}

const Text& InstanceClassName() {
    return instanceClassName;
}
void SetInstanceClassName(const Text& name) {
    instanceClassName = name;
}

AgentState& Agent() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static AgentState& state = *new AgentState();
    return state;
}

Text EncodeTransientOverrides() {
    return EncodeTransientOverrides(Agent().overrides);
}

void DecodeTransientOverrides(const Text& list) {
    DecodeTransientOverrides(list, Agent().overrides);
}

} // namespace zelkor
