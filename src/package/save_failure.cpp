#include "package/save_failure.h"

namespace zelkor {
namespace {

// Truncates toward zero; values beyond 64 bits (or not numbers) would be
// undefined to convert.
int64_t TruncatedBytes(double bytes) {
    if (!(bytes > -9.2e18)) return bytes < 0 ? INT64_MIN : 0;
    if (bytes >= 9.2e18) return INT64_MAX;
    return int64_t(bytes);
}

} // namespace

Text DescribeSaveFailure(const Text& errorText, uint64_t dataSize, int64_t fileSize,
                         double bytesFree) {
    return FillText(
        "%<P>  Data Size: <T>% Bytes<P>  File Size:  <T>% Bytes<P>  Bytes Free: <T>% Bytes",
        errorText, UIntToText(dataSize), IntToText(fileSize), IntToText(TruncatedBytes(bytesFree)));
}

} // namespace zelkor
