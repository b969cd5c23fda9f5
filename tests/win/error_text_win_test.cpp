#include <gtest/gtest.h>

#include <windows.h>

#include "util/error_text.h"
#include "util/system_text.h"

namespace zelkor {
namespace {

// The system's texts come in the program's texts whatever its language:
// what the wide call gives, character for character.
TEST(ErrorTextWinTest, SystemMessagesComeInTheProgramsTexts) {
    for (const DWORD code : {ERROR_FILE_NOT_FOUND, ERROR_ACCESS_DENIED, ERROR_DISK_FULL}) {
        wchar_t wide[1024];
        const DWORD length =
            FormatMessageW(FORMAT_MESSAGE_FROM_SYSTEM | FORMAT_MESSAGE_IGNORE_INSERTS, nullptr,
                           code, 0, wide, 1024, nullptr);
        ASSERT_GT(length, 0u);
        EXPECT_EQ(SystemMessage(code), TextFromWide(wide, int(length))) << code;
    }
}

} // namespace
} // namespace zelkor
