#include "byte_sink.h"

#include <cerrno>
#include <cstring>
#include <utility>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/types.h>
#include <unistd.h>
#endif

namespace zelkor {
namespace {

// Large writes keep a build of a gigabyte to a few thousand system calls.
constexpr size_t kFileBuffer = 1 << 20;

int Seek(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
    return _fseeki64(file, static_cast<__int64>(offset), SEEK_SET);
#else
    return fseeko(file, static_cast<off_t>(offset), SEEK_SET);
#endif
}

bool TruncateFile(std::FILE* file, uint64_t size) {
#ifdef _WIN32
    return _chsize_s(_fileno(file), static_cast<__int64>(size)) == 0;
#else
    return ftruncate(fileno(file), static_cast<off_t>(size)) == 0;
#endif
}

} // namespace

bool ByteSink::Write(const void* bytes, size_t count) {
    if (!Put(size_, bytes, count)) return false;
    size_ += count;
    return true;
}

bool ByteSink::WriteAt(uint64_t offset, const void* bytes, size_t count) {
    if (offset + count > size_) {
        error_ = "a patch beyond the bytes written";
        return false;
    }
    return Put(offset, bytes, count);
}

bool ByteSink::Truncate(uint64_t size) {
    if (size > size_) {
        error_ = "a cut beyond the bytes written";
        return false;
    }
    if (!Cut(size)) return false;
    size_ = size;
    return true;
}

bool MemorySink::Put(uint64_t offset, const void* bytes, size_t count) {
    const char* from = static_cast<const char*>(bytes);
    if (offset == bytes_.size()) {
        bytes_.append(from, count);
    } else {
        bytes_.replace(size_t(offset), count, from, count);
    }
    return true;
}

bool MemorySink::Cut(uint64_t size) {
    bytes_.resize(size_t(size));
    return true;
}

std::string TemporaryPathFor(const std::string& path) {
    return path + ".zelkor-pack.tmp";
}

bool ReplaceFile(const std::string& from, const std::string& to, std::string* error) {
#ifdef _WIN32
    // rename() will not replace an existing file on Windows.
    if (MoveFileExA(from.c_str(), to.c_str(), MOVEFILE_REPLACE_EXISTING)) return true;
    *error = "cannot rename " + from + " to " + to + ": error " + std::to_string(GetLastError());
    return false;
#else
    if (std::rename(from.c_str(), to.c_str()) == 0) return true;
    *error = "cannot rename " + from + " to " + to + ": " + std::strerror(errno);
    return false;
#endif
}

FileSink::FileSink(std::string path, std::string temporary, std::FILE* file)
    : path_(std::move(path)), temporary_(std::move(temporary)), file_(file), buffer_(kFileBuffer),
      reader_(*this) {
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

FileSink::~FileSink() {
    Abandon();
}

std::unique_ptr<FileSink> FileSink::Create(const std::string& path, std::string* error) {
    const std::string temporary = TemporaryPathFor(path);
    std::FILE* file = std::fopen(temporary.c_str(), "w+b");
    if (!file) {
        *error = "cannot create " + temporary + ": " + std::strerror(errno);
        return nullptr;
    }
    return std::unique_ptr<FileSink>(new FileSink(path, temporary, file));
}

bool FileSink::Failed(const char* what) {
    error_ = std::string("cannot ") + what + " " + temporary_ + ": " + std::strerror(errno);
    return false;
}

bool FileSink::SeekTo(uint64_t offset) {
    if (position_ == offset) return true;
    if (Seek(file_, offset) != 0) return Failed("seek in");
    position_ = offset;
    return true;
}

bool FileSink::Put(uint64_t offset, const void* bytes, size_t count) {
    if (!file_) {
        error_ = "the file is closed: " + temporary_;
        return false;
    }
    if (!SeekTo(offset)) return false;
    if (count > 0 && std::fwrite(bytes, 1, count, file_) != count) return Failed("write");
    position_ += count;
    return true;
}

bool FileSink::Cut(uint64_t size) {
    if (!file_) return false;
    if (std::fflush(file_) != 0 || !TruncateFile(file_, size)) return Failed("shorten");
    // The stream may stand beyond the new end.
    if (Seek(file_, size) != 0) return Failed("seek in");
    position_ = size;
    return true;
}

uint32_t FileSink::FileReader::ReadAt(uint64_t offset, void* buffer, uint32_t length) {
    const uint64_t size = sink_.ByteSink::Size();
    if (!sink_.file_ || offset >= size) return 0;
    if (length > size - offset) length = uint32_t(size - offset);
    // A read after a write needs a seek in between, even to the same place.
    if (Seek(sink_.file_, offset) != 0) return 0;
    const size_t got = std::fread(buffer, 1, length, sink_.file_);
    sink_.position_ = offset + got;
    // A following write must seek again.
    if (Seek(sink_.file_, sink_.position_) != 0) sink_.position_ = UINT64_MAX;
    return uint32_t(got);
}

bool FileSink::Commit() {
    if (!file_) return false;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    if (!closed) return Failed("write");
    if (ReplaceFile(temporary_, path_, &error_)) return true;
    std::remove(temporary_.c_str());
    return false;
}

void FileSink::Abandon() {
    if (!file_) return;
    std::fclose(file_);
    file_ = nullptr;
    std::remove(temporary_.c_str());
}

} // namespace zelkor
