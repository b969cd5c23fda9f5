// Where the builder writes an output as it makes it: in memory (tests), or
// a temporary file beside the target that takes the target's name only when
// the whole build is complete. Nothing of an output is held in memory.
#pragma once

#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "package/byte_source.h"

namespace zelkor {

class ByteSink {
  public:
    virtual ~ByteSink() = default;
    // Bytes written so far: the next write goes to the end.
    uint64_t Size() const { return size_; }
    bool Write(const void* bytes, size_t count);
    bool Write(const std::string& bytes) { return Write(bytes.data(), bytes.size()); }
    // Overwrites bytes already written (a length, a size, a checksum).
    bool WriteAt(uint64_t offset, const void* bytes, size_t count);
    // Drops the bytes from `size` on: a block that did not fit, or that is
    // written again in another form.
    bool Truncate(uint64_t size);
    // What was written, for the checksum.
    virtual ByteSource& Reader() = 0;
    // Why the last operation failed.
    const std::string& Error() const { return error_; }

  protected:
    virtual bool Put(uint64_t offset, const void* bytes, size_t count) = 0;
    virtual bool Cut(uint64_t size) = 0;
    std::string error_;

  private:
    uint64_t size_ = 0;
};

class MemorySink : public ByteSink {
  public:
    MemorySink() : reader_(bytes_) {}
    const std::string& Bytes() const { return bytes_; }
    std::string Take() { return std::move(bytes_); }
    ByteSource& Reader() override { return reader_; }

  protected:
    bool Put(uint64_t offset, const void* bytes, size_t count) override;
    bool Cut(uint64_t size) override;

  private:
    std::string bytes_;
    MemoryByteSource reader_;
};

class FileSink : public ByteSink {
  public:
    ~FileSink() override;
    // Creates the temporary file beside `path`; null, with the reason, when
    // it cannot be created.
    static std::unique_ptr<FileSink> Create(const std::string& path, std::string* error);
    const std::string& Path() const { return path_; }
    const std::string& TemporaryPath() const { return temporary_; }
    // Closes the temporary file, which stays until Commit or Abandon (a
    // tool may work on it in between).
    bool Close();
    // Closes the temporary file and gives it the target's name.
    bool Commit();
    // Closes and removes the temporary file.
    void Abandon();
    ByteSource& Reader() override { return reader_; }

  protected:
    bool Put(uint64_t offset, const void* bytes, size_t count) override;
    bool Cut(uint64_t size) override;

  private:
    class FileReader : public ByteSource {
      public:
        explicit FileReader(FileSink& sink) : sink_(sink) {}
        uint64_t Size() override { return sink_.ByteSink::Size(); }
        uint32_t ReadAt(uint64_t offset, void* buffer, uint32_t length) override;

      private:
        FileSink& sink_;
    };

    FileSink(std::string path, std::string temporary, std::FILE* file, int ticket);
    bool SeekTo(uint64_t offset);
    bool Failed(const char* what);

    std::string path_;
    std::string temporary_;
    std::FILE* file_;
    std::vector<char> buffer_;
    FileReader reader_;
    // Where the stream stands; reads and writes in between need a seek.
    uint64_t position_ = 0;
    // The temporary file's place among those an interruption removes.
    int ticket_;
    // Until committed or abandoned, the temporary file is this sink's.
    bool open_ = true;
};

// The temporary file a replaced output is written to first.
std::string TemporaryPathFor(const std::string& path);
// Gives the temporary file its target's name (replacing an existing file).
bool MoveFileOver(const std::string& from, const std::string& to, std::string* error);

} // namespace zelkor
