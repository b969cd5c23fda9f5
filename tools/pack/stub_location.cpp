/*
 * Finds the default stub by trying three fixed places relative to the running program's path and
 * taking the first that can be opened.
 */
#include "stub_location.h"

#include <cstdio>

#ifdef _WIN32
#include <windows.h>
#else
#include <unistd.h>
#endif

// The data folder relative to the program's, as the install rules lay
// them out; the build passes its own.
#ifndef ZELKOR_STUB_DIR_FROM_BIN
#define ZELKOR_STUB_DIR_FROM_BIN "../share/zelkor"
#endif

namespace zelkor {
namespace {

constexpr char kStubName[] = "Stub.exe";

std::string RunningProgramPath() {
    char buffer[4096];
#ifdef _WIN32
    const DWORD length = GetModuleFileNameA(nullptr, buffer, sizeof buffer);
    // A length that fills the buffer may be truncated, so that result, like a failure, becomes an
    // empty path.
    return length > 0 && length < sizeof buffer ? std::string(buffer, length) : std::string();
#else
    // readlink does not add a terminator; the string is built from the returned length.
    const ssize_t length = readlink("/proc/self/exe", buffer, sizeof buffer);
    return length > 0 && size_t(length) < sizeof buffer ? std::string(buffer, size_t(length))
                                                        : std::string();
#endif
}

bool Exists(const std::string& path) {
    // Opening for reading is the test, so a file that exists but cannot be read counts as absent.
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::fclose(file);
    return true;
}

} // namespace

std::vector<std::string> StubCandidates(const std::string& programPath) {
    const size_t cut = programPath.find_last_of("/\\");
    // An empty or bare program path gives no candidates, and FindDefaultStub then reports the
    // error with no places listed.
    if (cut == std::string::npos) return {};
    const std::string folder = programPath.substr(0, cut + 1);
    return {folder + ZELKOR_STUB_DIR_FROM_BIN "/" + kStubName, folder + "win/" + kStubName,
            folder + kStubName};
}

bool FindDefaultStub(std::string* path, std::string* error) {
    const std::vector<std::string> candidates = StubCandidates(RunningProgramPath());
    for (const std::string& candidate : candidates)
        if (Exists(candidate)) {
            *path = candidate;
            return true;
        }
    *error = "no --stub given, and no stub found";
    for (size_t i = 0; i < candidates.size(); ++i)
        *error += (i ? ", " : " in ") + candidates[i];
    return false;
}

} // namespace zelkor
