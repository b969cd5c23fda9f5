/*
 * Holds the file open sharing only reads, and hashes it through Sha256Hash in 64 KiB reads.
 */
#include "trust/held_file.h"

#include "trust/platform_crypto.h"
#include "util/path_calls.h"

namespace zelkor {

HeldFile::HeldFile(const Text& path)
    : file_(OpenPath(path, GENERIC_READ, FILE_SHARE_READ, OPEN_EXISTING, FILE_ATTRIBUTE_NORMAL)) {}

Text HeldFile::Sha256() {
    Sha256Hash hash;
    Text buffer(0x10000, '\0');
    DWORD read = 0;
    // Ends when a read returns zero bytes; any failed read or hash yields empty.
    do {
        if (!ReadFile(file_.Get(), &buffer[0], DWORD(buffer.size()), &read, nullptr) ||
            (read && !hash.Add(buffer.data(), read)))
            return Text();
    } while (read);
    return hash.Digest();
}

} // namespace zelkor
