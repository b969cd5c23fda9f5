#include "setup/self_removal.h"

namespace zelkor {
namespace {

// The command processor expands "%" even inside quotes.
Text BatchPath(const Text& path) {
    return FillText("\"%\"", ReplaceAll(path, "%", "%%"));
}

} // namespace

Text SelfRemovalBatchText(const Text& exePath, const Text& exeFolder, const Text& batchPath,
                          const Text& pingPath, bool removeFolder) {
    // The first attempts fail while the program is still ending; a file that
    // stays undeletable must not keep a hidden command processor busy, so
    // the loop waits a second per attempt (the ping) and gives up after a
    // minute. Only internal commands and programs named by their full path
    // run: the temporary folder, its current folder, may hold anything.
    // Each "%" takes the next text, the loop variable's own signs included.
    static const char kBatch[] = "SET ZK_TRY=0\r\n:START\r\nDEL %\r\n"
                                 "IF NOT exist % GOTO GONE\r\n"
                                 "SET /A ZK_TRY+=1\r\n"
                                 "IF %ZK_TRY% LSS 60 % -n 2 127.0.0.1 >NUL\r\n"
                                 "IF %ZK_TRY% LSS 60 GOTO START\r\n"
                                 ":GONE\r\n%DEL %\r\n";
    const Text exe = BatchPath(exePath);
    const Text sign = "%";
    const Text removal = removeFolder ? FillText("RD %\r\n", BatchPath(exeFolder)) : Text();
    return FillText(kBatch, exe, exe, sign, sign, BatchPath(pingPath), sign, sign, removal,
                    BatchPath(batchPath));
}

} // namespace zelkor
