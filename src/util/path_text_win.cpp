#include "util/path_text.h"

#include <windows.h>

#include "util/system_text.h"

namespace zelkor {

// UTF-8 has no lead byte that a backslash could follow.
bool IsSystemLeadByte(unsigned char byte) {
    return !UsesWideCalls() && IsDBCSLeadByte(byte) != FALSE;
}

Text SetTrailingBackslash(const Text& path, bool add) {
    return SetTrailingBackslash(path, add, IsSystemLeadByte);
}

Text StripTrailingBackslash(const Text& path) {
    return StripTrailingBackslash(path, IsSystemLeadByte);
}

Text CollapseBackslashes(const Text& path, bool stripTrailing) {
    return CollapseBackslashes(path, stripTrailing, IsSystemLeadByte);
}

} // namespace zelkor
