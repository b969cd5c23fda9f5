/*
 * Tests the trailer's UTF-8 flag; a null reader returns the stored text as is, unconverted.
 */
#include "package/package_text.h"

namespace zelkor {

bool StoresUtf8Texts(const TrailerRecord& record) {
    return (record.Flags() & kFlagUtf8Texts) != 0;
}

Text ReadStoredText(StoredTextReader reader, const Text& stored, const TrailerRecord& record) {
    return reader ? reader(stored, StoresUtf8Texts(record)) : stored;
}

} // namespace zelkor
