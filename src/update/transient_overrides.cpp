#include "update/transient_overrides.h"

#include "util/lists.h"
#include "util/switches.h"

namespace zelkor {

void TransientOverrides::Set(int index, int64_t value) {
    if (index >= 0 && index < kTransientOverrideCount) values[index] = uint8_t(uint64_t(value));
}

bool TransientOverrides::Effective(int index, bool descriptorFlag) const {
    if (index < 0 || index >= kTransientOverrideCount) return descriptorFlag;
    return values[index] == kOverrideUnset ? descriptorFlag : values[index] == 1;
}

Text EncodeTransientOverrides(const TransientOverrides& overrides) {
    Text list = "|";
    for (uint8_t value : overrides.values) {
        list += UIntToText(value);
        list += '|';
    }
    return list;
}

void DecodeTransientOverrides(const Text& list, TransientOverrides& overrides) {
    for (int i = 0; i < kTransientOverrideCount; ++i) {
        int64_t value = 0;
        if (ParseSwitchInt(ListItem(list, i, Text()), value)) overrides.Set(i, value);
    }
}

} // namespace zelkor
