/*
 * Decides the developer mode from the environment value by exact comparison.
 */
#include "util/developer_mode.h"

namespace zelkor {

bool DeveloperModeValue(const Text& value) {
    return value == "947";
}

} // namespace zelkor
