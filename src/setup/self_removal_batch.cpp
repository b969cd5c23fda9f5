#include "setup/self_removal.h"

namespace zelkor {

Text SelfRemovalBatchText(const Text& exePath, const Text& exeFolder, const Text& batchPath,
                          bool removeFolder) {
    // The first attempts fail while the program is still ending; a file that
    // stays undeletable must not keep a hidden command processor busy, so
    // the loop waits a second per attempt (the ping) and gives up after a
    // minute. Paths hold no "<" or ">", so the marks are safe.
    static const char kBatch[] = "SET ZK_TRY=0\r\n:START\r\nDEL \"<E>\"\r\n"
                                 "IF NOT exist \"<E>\" GOTO GONE\r\n"
                                 "SET /A ZK_TRY+=1\r\n"
                                 "IF %ZK_TRY% LSS 60 PING -n 2 127.0.0.1 >NUL\r\n"
                                 "IF %ZK_TRY% LSS 60 GOTO START\r\n"
                                 ":GONE\r\n<R>DEL \"<B>\"\r\n";
    const Text removal = removeFolder ? "RD \"" + exeFolder + "\"\r\n" : Text();
    return ReplaceAll(ReplaceAll(ReplaceAll(kBatch, "<E>", exePath), "<B>", batchPath), "<R>",
                      removal);
}

} // namespace zelkor
