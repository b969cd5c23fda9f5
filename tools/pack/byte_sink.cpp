/*
 * Gives the packer two places to write a package: memory or a file. ByteSink keeps the count of
 * bytes written and routes appends, in-place patches and cuts through each subclass's Put and Cut.
 * FileSink writes into a new temporary file through a 1 MiB stdio buffer, remembers the stream
 * position to skip needless seeks, and lets its FileReader read back bytes already written. Commit
 * closes the file and renames it over the target, while Abandon, which the destructor calls,
 * closes it and deletes it instead. The temporary file is registered when created, and its ticket
 * is forgotten at either end.
 */
#include "byte_sink.h"

#include <cerrno>
#include <cstring>
#include <utility>

#include <fcntl.h>
#include <sys/stat.h>

#ifdef _WIN32
#include <io.h>
#include <windows.h>
#else
#include <sys/types.h>
#include <unistd.h>
#endif

#include "temporary_files.h"

namespace zelkor {
namespace {

// Large writes keep a build of a gigabyte to a few thousand system calls.
constexpr size_t kFileBuffer = 1 << 20;

int Seek(std::FILE* file, uint64_t offset) {
#ifdef _WIN32
    // 64-bit offsets allow packages larger than 2 GiB.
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

// A new file, never one that stands there already (another build's, or a
// file of the publisher's that happens to have the name).
std::FILE* CreateNew(const std::string& path) {
#ifdef _WIN32
    // _O_EXCL makes the call fail with EEXIST when the name is taken, and Create relies on that
    // errno to try another name.
    const int file =
        _open(path.c_str(), _O_RDWR | _O_CREAT | _O_EXCL | _O_BINARY, _S_IREAD | _S_IWRITE);
    std::FILE* stream = file < 0 ? nullptr : _fdopen(file, "w+b");
    // Without a stream the descriptor would be lost, so it is closed here.
    if (file >= 0 && !stream) _close(file);
#else
    const int file = open(path.c_str(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
    std::FILE* stream = file < 0 ? nullptr : fdopen(file, "w+b");
    if (file >= 0 && !stream) close(file);
#endif
    return stream;
}

} // namespace

bool ByteSink::Write(const void* bytes, size_t count) {
    if (!Put(size_, bytes, count)) return false;
    size_ += count;
    return true;
}

bool ByteSink::WriteAt(uint64_t offset, const void* bytes, size_t count) {
    // A patch may only overwrite bytes already written, never extend them.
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
    // An offset at the end appends, and any other offset overwrites in place, which WriteAt keeps
    // inside the string.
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

bool MoveFileOver(const std::string& from, const std::string& to, std::string* error) {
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

FileSink::FileSink(std::string path, std::string temporary, std::FILE* file, int ticket)
    : path_(std::move(path)), temporary_(std::move(temporary)), file_(file), buffer_(kFileBuffer),
      reader_(*this), ticket_(ticket) {
    // setvbuf must come before any other operation on the stream.
    std::setvbuf(file_, buffer_.data(), _IOFBF, buffer_.size());
}

FileSink::~FileSink() {
    Abandon();
}

std::unique_ptr<FileSink> FileSink::Create(const std::string& path, std::string* error) {
    // A temporary file that an interrupted build left behind is not ours to
    // reuse: the next free name is taken.
    std::string temporary = TemporaryPathFor(path);
    std::FILE* file = nullptr;
    // Up to 99 attempts are made: the plain temporary name first, then that name with 1, 2 and so
    // on appended.
    for (int attempt = 1; attempt < 100; ++attempt) {
        file = CreateNew(temporary);
        // Any error other than a taken name ends the search.
        if (file || errno != EEXIST) break;
        temporary = TemporaryPathFor(path) + std::to_string(attempt);
    }
    if (!file) {
        *error = "cannot create " + temporary + ": " + std::strerror(errno);
        return nullptr;
    }
    const int ticket = RememberTemporaryFile(temporary);
    return std::unique_ptr<FileSink>(new FileSink(path, temporary, file, ticket));
}

bool FileSink::Failed(const char* what) {
    error_ = std::string("cannot ") + what + " " + temporary_ + ": " + std::strerror(errno);
    return false;
}

bool FileSink::SeekTo(uint64_t offset) {
    // Successive appends at the remembered position need no seek.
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
    // Buffered bytes are flushed first, so none land after the file has been shortened.
    if (std::fflush(file_) != 0 || !TruncateFile(file_, size)) return Failed("shorten");
    // The stream may stand beyond the new end.
    if (Seek(file_, size) != 0) return Failed("seek in");
    position_ = size;
    return true;
}

uint32_t FileSink::FileReader::ReadAt(uint64_t offset, void* buffer, uint32_t length) {
    const uint64_t size = sink_.ByteSink::Size();
    if (!sink_.file_ || offset >= size) return 0;
    // Reads stop at the bytes written: 100 bytes asked for at offset 90 of 150 give 60.
    if (length > size - offset) length = uint32_t(size - offset);
    // A read after a write needs a seek in between, even to the same place.
    if (Seek(sink_.file_, offset) != 0) return 0;
    const size_t got = std::fread(buffer, 1, length, sink_.file_);
    sink_.position_ = offset + got;
    // A following write must seek again.
    if (Seek(sink_.file_, sink_.position_) != 0) sink_.position_ = UINT64_MAX;
    return uint32_t(got);
}

bool FileSink::Close() {
    // After Commit or Abandon there is nothing left to close.
    if (!open_) return false;
    if (!file_) return true;
    const bool closed = std::fclose(file_) == 0;
    file_ = nullptr;
    // fclose writes out the buffered bytes, so its failure counts as a write failure.
    return closed || Failed("write");
}

bool FileSink::Commit() {
    const bool replaced = Close() && MoveFileOver(temporary_, path_, &error_);
    // A failed commit deletes the temporary file it would otherwise leave behind.
    if (open_ && !replaced) std::remove(temporary_.c_str());
    // Clearing open_ keeps the destructor's Abandon from deleting the file once it has been
    // renamed.
    open_ = false;
    ForgetTemporaryFile(ticket_);
    return replaced;
}

void FileSink::Abandon() {
    if (!open_) return;
    if (file_) std::fclose(file_);
    file_ = nullptr;
    open_ = false;
    std::remove(temporary_.c_str());
    ForgetTemporaryFile(ticket_);
}

} // namespace zelkor
