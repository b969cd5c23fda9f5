/*
 * Tests SelfRemovalBatchText, which writes a batch file that deletes the setup executable with a
 * bounded retry loop. It can also remove the executable's folder, and at the end the batch deletes
 * itself.
 */
#include <gtest/gtest.h>

#include "setup/self_removal.h"

namespace zelkor {
namespace {

TEST(SelfRemovalBatch, ABoundedLoopThenTheFolderAndTheBatch) {
    const Text exe = "C:\\T\\S p\\setup.exe";
    const Text bat = "C:\\T\\_DEL_ME_42.BAT";
    const Text ping = "C:\\WINDOWS\\system32\\PING.EXE";
    const Text loop =
        "SET ZK_TRY=0\r\n:START\r\nDEL \"C:\\T\\S p\\setup.exe\"\r\n"
        "IF NOT exist \"C:\\T\\S p\\setup.exe\" GOTO GONE\r\n"
        "SET /A ZK_TRY+=1\r\n"
        "IF %ZK_TRY% LSS 60 \"C:\\WINDOWS\\system32\\PING.EXE\" -n 2 127.0.0.1 >NUL\r\n"
        "IF %ZK_TRY% LSS 60 GOTO START\r\n"
        ":GONE\r\n";
    EXPECT_EQ(SelfRemovalBatchText(exe, "C:\\T\\S p", bat, ping, false),
              loop + "DEL \"C:\\T\\_DEL_ME_42.BAT\"\r\n");
    EXPECT_EQ(SelfRemovalBatchText(exe, "C:\\T\\S p", bat, ping, true),
              loop + "RD \"C:\\T\\S p\"\r\nDEL \"C:\\T\\_DEL_ME_42.BAT\"\r\n");
}

// Every % in a path, including the PING path and the batch path, is doubled to %% so that cmd
// reads it as a literal sign.
TEST(SelfRemovalBatch, PercentSignsInPathsStayLiteral) {
    // Unescaped, "%TEMP%" in a folder name would name another folder.
    const Text text = SelfRemovalBatchText("C:\\a%TEMP%b\\x.exe", "C:\\a%TEMP%b", "C:\\T\\1%.BAT",
                                           "C:\\W%\\PING.EXE", true);
    EXPECT_NE(text.find("DEL \"C:\\a%%TEMP%%b\\x.exe\"\r\n"), Text::npos) << text;
    EXPECT_NE(text.find("IF NOT exist \"C:\\a%%TEMP%%b\\x.exe\" GOTO GONE"), Text::npos);
    EXPECT_NE(text.find("RD \"C:\\a%%TEMP%%b\"\r\n"), Text::npos);
    EXPECT_NE(text.find("\"C:\\W%%\\PING.EXE\" -n 2"), Text::npos);
    EXPECT_NE(text.find("DEL \"C:\\T\\1%%.BAT\"\r\n"), Text::npos);
    // The loop's own variable keeps its single signs.
    EXPECT_NE(text.find("IF %ZK_TRY% LSS 60 GOTO START"), Text::npos);
}

} // namespace
} // namespace zelkor
