// Runs a fuzz target over saved inputs without libFuzzer, so that the corpora
// replay under any compiler as a quick regression test.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <dirent.h>
#include <string>
#include <sys/stat.h>
#include <vector>

// Comes from whichever fuzz target this runner is linked with; main calls it once per saved input,
// in the order Collect gathered them.
extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size);

namespace {

bool IsFolder(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// Walks the path depth first. A path that is not a folder, or that stat cannot read, is taken as
// an input file, so a bad path fails later in ReadFile. Folder entries are sorted so the replay
// order is the same on every run. Names starting with '.' are skipped, which also drops "." and
// ".." and keeps the walk from looping.
void Collect(const std::string& path, std::vector<std::string>* files) {
    if (!IsFolder(path)) {
        files->push_back(path);
        return;
    }
    DIR* folder = opendir(path.c_str());
    if (!folder) return;
    std::vector<std::string> names;
    while (dirent* entry = readdir(folder))
        if (entry->d_name[0] != '.') names.push_back(entry->d_name);
    closedir(folder);
    std::sort(names.begin(), names.end());
    for (const std::string& name : names)
        Collect(path + "/" + name, files);
}

// Appends the whole file in 64 KiB reads. An empty file yields an empty input, which is still
// replayed.
bool ReadFile(const std::string& path, std::string* bytes) {
    FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return false;
    char buffer[65536];
    size_t count = 0;
    while ((count = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        bytes->append(buffer, count);
    const bool ok = !std::ferror(file);
    std::fclose(file);
    return ok;
}

} // namespace

int main(int argc, char** argv) {
    std::vector<std::string> files;
    for (int i = 1; i < argc; ++i)
        Collect(argv[i], &files);
    // No arguments, or only empty folders, would test nothing, so this ends with status 1 instead
    // of reporting success.
    if (files.empty()) {
        std::fprintf(stderr, "no inputs found\n");
        return 1;
    }
    for (const std::string& path : files) {
        std::string bytes;
        if (!ReadFile(path, &bytes)) {
            std::fprintf(stderr, "cannot read %s\n", path.c_str());
            return 1;
        }
        // The name first, so that a crash shows which input caused it.
        std::fprintf(stderr, "%s\n", path.c_str());
        // The target's return value is not looked at.
        LLVMFuzzerTestOneInput(reinterpret_cast<const uint8_t*>(bytes.data()), bytes.size());
    }
    std::printf("%zu inputs replayed\n", files.size());
    return 0;
}
