// The builder's checks report a reason beside a false result.
#pragma once

#include <string>

namespace zelkor {

// Sets the reason and returns false, so that a failing check reads as one line.
inline bool Fail(std::string* error, const std::string& why) {
    *error = why;
    return false;
}

} // namespace zelkor
