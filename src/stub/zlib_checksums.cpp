// The Adler-32 that zlib's inflate checks each stream with: ours, because the
// stub's zlib is built from inflate's sources alone (cmake/zlib_inflate.cmake)
// and the package code has its own already. No crc32: that zlib is built
// without gzip support, so nothing calls it.
#include <zlib.h>

#include "package/adler32.h"

extern "C" uLong ZEXPORT adler32(uLong adler, const Bytef* data, uInt length) {
    if (!data) return 1;
    return zelkor::Adler32(std::uint32_t(adler), data, length);
}
