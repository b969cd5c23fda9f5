#include <gtest/gtest.h>

#include "setup/self_removal.h"

namespace zelkor {
namespace {

TEST(SelfRemovalBatch, ABoundedLoopThenTheFolderAndTheBatch) {
    const Text exe = "C:\\T\\S p\\setup.exe";
    const Text bat = "C:\\T\\_DEL_ME_.BAT";
    const Text loop = "SET ZK_TRY=0\r\n:START\r\nDEL \"C:\\T\\S p\\setup.exe\"\r\n"
                      "IF NOT exist \"C:\\T\\S p\\setup.exe\" GOTO GONE\r\n"
                      "SET /A ZK_TRY+=1\r\n"
                      "IF %ZK_TRY% LSS 60 PING -n 2 127.0.0.1 >NUL\r\n"
                      "IF %ZK_TRY% LSS 60 GOTO START\r\n"
                      ":GONE\r\n";
    EXPECT_EQ(SelfRemovalBatchText(exe, "C:\\T\\S p", bat, false),
              loop + "DEL \"C:\\T\\_DEL_ME_.BAT\"\r\n");
    EXPECT_EQ(SelfRemovalBatchText(exe, "C:\\T\\S p", bat, true),
              loop + "RD \"C:\\T\\S p\"\r\nDEL \"C:\\T\\_DEL_ME_.BAT\"\r\n");
}

} // namespace
} // namespace zelkor
