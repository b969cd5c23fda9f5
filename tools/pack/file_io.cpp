/*
 * Reads a file whole into memory, and writes one or several files so that a target is replaced
 * only once its complete new content is on disk. The single-file writer passes one pair to the
 * multi-file one, which writes every file through a FileSink first and commits them afterwards, in
 * the order given.
 */
#include "file_io.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>
#include <utility>
#include <vector>

#include "byte_sink.h"

namespace zelkor {

bool ReadWholeFile(const std::string& path, std::string* bytes, std::string* error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        *error = "cannot open " + path + ": " + std::strerror(errno);
        return false;
    }
    std::string content;
    char buffer[65536];
    size_t n;
    // Cleared so that the errno read after the loop comes from the reads; a read error that sets
    // none gives a message without a reason.
    errno = 0;
    while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
        content.append(buffer, n);
    const bool failed = std::ferror(file) != 0;
    // Taken before fclose, which may change errno.
    const int reason = errno;
    std::fclose(file);
    if (failed) {
        *error = "cannot read " + path + (reason ? std::string(": ") + std::strerror(reason) : "");
        return false;
    }
    *bytes = std::move(content);
    return true;
}

bool WriteFileReplacing(const std::string& path, const std::string& bytes, std::string* error) {
    return WriteFilesReplacing({{path, bytes}}, error);
}

bool WriteFilesReplacing(const std::vector<std::pair<std::string, std::string>>& files,
                         std::string* error) {
    // A sink that is not committed removes its temporary file.
    std::vector<std::unique_ptr<FileSink>> sinks;
    for (const auto& file : files) {
        sinks.push_back(FileSink::Create(file.first, error));
        if (!sinks.back()) return false;
        if (!sinks.back()->Write(file.second)) {
            *error = sinks.back()->Error();
            return false;
        }
    }
    // Only when every file is complete does any of them replace its target.
    for (const auto& sink : sinks) {
        if (!sink->Commit()) {
            *error = sink->Error();
            return false;
        }
    }
    return true;
}

} // namespace zelkor
