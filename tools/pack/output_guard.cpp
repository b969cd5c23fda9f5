#include "output_guard.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sys/stat.h>

#include "signing.h"

namespace zelkor {
namespace {

// Keys of every kind fit well within this; larger files are only looked at
// from the start, where a key file's armour begins.
constexpr size_t kKeySizeLimit = 1 << 20;
constexpr size_t kHeadSize = 4096;

bool SameFile(const std::string& a, const std::string& b) {
#ifdef _WIN32
    // No inode numbers there: full paths, compared as Windows compares names.
    char fullA[4096], fullB[4096];
    if (!_fullpath(fullA, a.c_str(), sizeof fullA) || !_fullpath(fullB, b.c_str(), sizeof fullB))
        return false;
    return _stricmp(fullA, fullB) == 0;
#else
    struct stat sa, sb;
    return stat(a.c_str(), &sa) == 0 && stat(b.c_str(), &sb) == 0 && sa.st_dev == sb.st_dev &&
           sa.st_ino == sb.st_ino;
#endif
}

} // namespace

bool HoldsPrivateKey(const std::string& bytes) {
    for (size_t at = bytes.find("-----BEGIN "); at != std::string::npos;
         at = bytes.find("-----BEGIN ", at + 1)) {
        const size_t end = bytes.find("-----", at + 11);
        if (end != std::string::npos && end - at < 80 &&
            bytes.substr(at, end - at).find("PRIVATE KEY") != std::string::npos)
            return true;
    }
    return IsDerPrivateKey(bytes);
}

bool FileHoldsPrivateKey(const std::string& path) {
    struct stat st;
    if (stat(path.c_str(), &st) != 0 || !S_ISREG(st.st_mode)) return false;
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    std::string bytes(uint64_t(st.st_size) > kKeySizeLimit ? kHeadSize : size_t(st.st_size), '\0');
    bytes.resize(std::fread(&bytes[0], 1, bytes.size(), file));
    std::fclose(file);
    return HoldsPrivateKey(bytes);
}

bool MayWriteOutput(const std::string& outOption, const std::string& outPath,
                    const std::vector<CommandInput>& inputs, std::string* error) {
    struct stat st;
    if (stat(outPath.c_str(), &st) != 0) return true;
    for (const CommandInput& input : inputs) {
        if (input.path.empty() || !SameFile(outPath, input.path)) continue;
        *error = outOption + " " + outPath + " is the same file as " + input.option + " " +
                 input.path + ": writing it would destroy that input; write to another file";
        return false;
    }
    if (FileHoldsPrivateKey(outPath)) {
        *error = outOption + " " + outPath +
                 " holds a private key, which is never overwritten (a lost key cannot be "
                 "revoked); write to another file";
        return false;
    }
    return true;
}

} // namespace zelkor
