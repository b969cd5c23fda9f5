#include "setup/self_removal.h"

namespace zelkor {
namespace {

Text Quoted(const Text& path) {
    return "\"" + path + "\"";
}

} // namespace

Text SelfRemovalBatchText(const Text& exePath, const Text& exeFolder, const Text& batchPath,
                          bool removeFolder) {
    // The first attempts fail while the program is still ending; a file that
    // stays undeletable must not keep a hidden command processor busy, so
    // the loop waits a second per attempt (the ping) and gives up after a
    // minute.
    Text batch = "SET ZK_TRY=0\r\n:START\r\n";
    batch += "DEL " + Quoted(exePath) + "\r\n";
    batch += "IF NOT exist " + Quoted(exePath) + " GOTO GONE\r\n";
    batch += "SET /A ZK_TRY+=1\r\n";
    batch += "IF %ZK_TRY% LSS " + IntToText(kSelfRemovalAttempts) + " PING -n 2 127.0.0.1 >NUL\r\n";
    batch += "IF %ZK_TRY% LSS " + IntToText(kSelfRemovalAttempts) + " GOTO START\r\n";
    batch += ":GONE\r\n";
    if (removeFolder) batch += "RD " + Quoted(exeFolder) + "\r\n";
    batch += "DEL " + Quoted(batchPath) + "\r\n";
    return batch;
}

} // namespace zelkor
