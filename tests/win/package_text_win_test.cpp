// Texts from a package and from the agent's files become program texts:
// UTF-8 where the file says so, else from the system's ANSI code page.
#include <gtest/gtest.h>

#include <windows.h>

#include "package/package_text.h"
#include "util/text_file.h"

namespace zelkor {
namespace {

const Text kPrivet = "\xD0\x9F\xD1\x80\xD0\xB8\xD0\xB2\xD0\xB5\xD1\x82"; // Привет

TEST(PackageText, TheTrailerFlagSaysHowTextsAreStored) {
    ASSERT_EQ(GetACP(), 1252u);
    TrailerRecord record{};
    const auto read = [&record](const Text& stored) {
        return ReadStoredText(ProgramTextOfPackage, stored, record);
    };
    EXPECT_EQ(read("J\xFCrgen.txt"), "J\xC3\xBCrgen.txt");
    EXPECT_EQ(read("setup.exe"), "setup.exe");
    // zelkor-pack reads the bytes as they are.
    EXPECT_EQ(ReadStoredText(nullptr, "J\xFCrgen.txt", record), "J\xFCrgen.txt");
    record.SetFlags(kFlagUtf8Texts | kFlagAgentLog);
    EXPECT_EQ(read(kPrivet + ".txt"), kPrivet + ".txt");
    EXPECT_EQ(read("J\xC3\xBCrgen.txt"), "J\xC3\xBCrgen.txt");
}

TEST(TextFile, TheMarkMeansUtf8AndEveryOtherFileIsAnsi) {
    ASSERT_EQ(GetACP(), 1252u);
    EXPECT_EQ(TextOfFile("\xEF\xBB\xBF[A]\r\nk=" + kPrivet), "[A]\r\nk=" + kPrivet);
    EXPECT_EQ(TextOfFile("[A]\r\nk=J\xFCrgen"), "[A]\r\nk=J\xC3\xBCrgen");
    EXPECT_EQ(TextOfFile(Text()), Text());
}

} // namespace
} // namespace zelkor
