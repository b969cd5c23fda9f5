// The six transient overrides that a controlling process places over the
// downloaded descriptor's confirmation and run flags, for the life of the
// agent process. 255 leaves the descriptor's flag in force.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// The switch that carries the overrides to the resident agent.
inline constexpr char kTransientSwitch[] = "/TRANSIENTx=";

enum TransientOverride {
    kOverrideAskBeforeProbe = 0,
    kOverrideConfirmDownload = 1,
    kOverrideConfirmInstall = 2,
    kOverrideBackgroundUpdate = 3,
    kOverrideInformFinish = 4,
    kOverrideRestartProcess = 5,
};
constexpr int kTransientOverrideCount = 6;
constexpr uint8_t kOverrideUnset = 255;

struct TransientOverrides {
    uint8_t values[kTransientOverrideCount] = {255, 255, 255, 255, 255, 255};

    // Keeps the low 8 bits; an index outside 0..5 changes nothing.
    void Set(int index, int64_t value);
    // Indexes 1 to 5: the descriptor's flag while unset, else value 1.
    bool Effective(int index, bool descriptorFlag) const;
    // Index 0 has no descriptor key: true only when set to 1.
    bool AskBeforeProbe() const { return values[kOverrideAskBeforeProbe] == 1; }
};

// "|255|1|255|0|255|255|".
Text EncodeTransientOverrides(const TransientOverrides& overrides);
// Item i sets override i; a missing or non-numeric item leaves it alone.
void DecodeTransientOverrides(const Text& list, TransientOverrides& overrides);

} // namespace zelkor
