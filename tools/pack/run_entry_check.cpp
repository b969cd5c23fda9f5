/*
 * Judges whether a stored run entry can be started by the stub: first whether the engine's command
 * line would fit Windows' limit, then whether the file's first bytes describe a Windows program
 * for a supported machine. Lengths are estimated from the stored name plus a fixed allowance for
 * what the stub adds. Only a line that is too long clears overridable; every other finding leaves
 * the verdict's default. An empty problem means nothing was found.
 */
#include "run_entry_check.h"

#include <cstdint>
#include <cstdio>

namespace zelkor {
namespace {

// CreateProcess takes at most 32,767 characters with the closing zero.
constexpr size_t kCommandLineLimit = 32767 - 1;
// What the stub adds to the stored name and tail: the setup folder (a
// temporary folder within MAX_PATH) and quotes before, "/TH_ID=_<thread>",
// "/OriginExe=" with the installer's path (within MAX_PATH) and
// "/AutoUpdateProg" after, and the switches the installer itself was
// started with.
constexpr size_t kStubAdditions = 260 + 2 + 1 + 18 + 14 + 260 + 16;
// Room kept for the installer's own start switches; a shortfall is reported without clearing
// overridable.
constexpr size_t kStartSwitchesRoom = 1024;

constexpr uint16_t kMachineI386 = 0x014C;
constexpr uint16_t kMachineAmd64 = 0x8664;
constexpr uint16_t kMachineArm64 = 0xAA64;
constexpr uint16_t kExecutableImage = 0x0002;
constexpr uint16_t kDll = 0x2000;

// Little-endian value of count bytes, up to 4, starting at at; the caller keeps them inside bytes.
uint32_t Le(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | uint8_t(bytes[at + size_t(i)]);
    return value;
}

// head holds the file's first bytes; the checks go from the MZ header to the PE header's machine
// and characteristics and return the first problem found, or an empty text.
std::string ProgramProblem(uint64_t size, const std::string& head) {
    if (size == 0) return "is empty (0 bytes)";
    if (head.size() < 0x40 || head[0] != 'M' || head[1] != 'Z')
        return "is not a Windows program (it does not start with \"MZ\"; Windows answers "
               "error 193)";
    const uint32_t pe = Le(head, 0x3C, 4);
    // head is at least 0x40 bytes here, so the subtraction cannot wrap, and the offset must leave
    // the 24-byte PE header inside head.
    if (pe > head.size() - 24 || head.compare(pe, 4, std::string("PE\0\0", 4)) != 0)
        return "is a DOS program or a damaged one (no PE header; Windows answers error 193)";
    // In the PE header, the machine is at offset 4 and the characteristics at 22.
    const uint32_t machine = Le(head, pe + 4, 2);
    const uint32_t characteristics = Le(head, pe + 22, 2);
    if (machine != kMachineI386 && machine != kMachineAmd64 && machine != kMachineArm64) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "%04X", unsigned(machine));
        return std::string("is a program for another machine than x86, x64 or ARM64 (machine "
                           "0x") +
               hex + "; Windows answers error 216)";
    }
    if (characteristics & kDll) return "is a DLL, not a program (Windows answers error 193)";
    if (!(characteristics & kExecutableImage))
        return "is not marked as a program that can run (Windows answers error 193)";
    return std::string();
}

} // namespace

RunEntryVerdict JudgeRunEntry(const std::string& storedName, uint64_t size,
                              const std::string& head) {
    RunEntryVerdict verdict;
    // E.g. a stored name of 1000 characters gives 1000 + 571 = 1571, which passes both limits.
    const size_t length = storedName.size() + kStubAdditions;
    if (length > kCommandLineLimit) {
        verdict.problem = "the engine's command line would be " + std::to_string(length) +
                          " characters or more, beyond Windows' limit of 32,767 (the "
                          "installer would end with error 87)";
        verdict.overridable = false;
        return verdict;
    }
    // The command line checks come before the program check and return early, so at most one
    // problem is reported.
    if (length + kStartSwitchesRoom > kCommandLineLimit) {
        verdict.problem = "the engine's command line leaves less than 1,024 characters for the "
                          "switches the installer is started with, within Windows' limit of "
                          "32,767 (the installer would end with error 87)";
        return verdict;
    }
    const std::string problem = ProgramProblem(size, head);
    if (!problem.empty()) verdict.problem = "the run entry " + problem;
    return verdict;
}

} // namespace zelkor
