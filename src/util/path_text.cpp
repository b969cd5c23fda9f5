#include "util/path_text.h"

namespace zelkor {
namespace {

// Windows accepts both slashes; a drive prefix ends at its colon.
constexpr const char* kPathSeparators = "\\/:";

size_t NameStart(const Text& path) {
    const size_t separator = path.find_last_of(kPathSeparators);
    return separator == Text::npos ? 0 : separator + 1;
}

bool EndsWithSeparator(const Text& path, LeadByteTest isLeadByte) {
    const size_t n = path.size();
    if (n == 0 || path[n - 1] != '\\') return false;
    return n == 1 || !isLeadByte(static_cast<unsigned char>(path[n - 2]));
}

} // namespace

Text FileNamePart(const Text& path) {
    return path.substr(NameStart(path));
}

Text BaseNameOfFileName(const Text& fileName) {
    return fileName.substr(0, fileName.find('.'));
}

Text FileBaseName(const Text& path) {
    return BaseNameOfFileName(FileNamePart(path));
}

Text WithTrailingBackslash(const Text& folder) {
    return !folder.empty() && folder.back() == '\\' ? folder : folder + "\\";
}

Text FileFolderPart(const Text& path) {
    return path.substr(0, NameStart(path));
}

bool NoLeadBytes(unsigned char) {
    return false;
}

Text SetTrailingBackslash(const Text& path, bool add, LeadByteTest isLeadByte) {
    Text result = path;
    if (result.size() >= 3 && EndsWithSeparator(result, isLeadByte)) result.pop_back();
    if (add) result += '\\';
    return result;
}

Text StripTrailingBackslash(const Text& path, LeadByteTest isLeadByte) {
    if (path == "\\") return Text();
    if (path.size() > 1 && EndsWithSeparator(path, isLeadByte))
        return path.substr(0, path.size() - 1);
    return path;
}

Text CollapseBackslashes(const Text& path, bool stripTrailing, LeadByteTest isLeadByte) {
    if (path.size() <= 2) return path;
    const char first = path.front();
    const bool isList = first == path.back();
    Text rest = path.substr(1);
    // 1-based position i of the text maps to rest[i - 1]; going down keeps
    // the positions still to be examined in place after a deletion.
    for (size_t i = rest.size() - 2; i >= 2; --i) {
        if (rest[i - 1] != '\\' || rest[i] != '\\') continue;
        const char before = rest[i - 2];
        if (isLeadByte(static_cast<unsigned char>(before))) continue;
        // A network path at the start of a list item keeps its pair.
        if (isList && before == first) continue;
        rest.erase(i - 1, 1);
    }
    if (rest.size() >= 2 && rest[0] == '\\' && rest[1] == '\\') rest.erase(0, 1);
    Text result(1, first);
    result += rest;
    return stripTrailing ? StripTrailingBackslash(result, isLeadByte) : result;
}

} // namespace zelkor
