// The delimited lists: every descriptor list, the language table and the
// lists a downloaded descriptor brings.
#include "fuzz_check.h"
#include "util/lists.h"

using namespace zelkor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Text list = fuzz::Bytes(data, size);
    const int count = ListItemCount(list);
    FUZZ_CHECK(count >= 0 && size_t(count) <= size);
    for (int i = -1; i <= count + 1; ++i) {
        const Text item = ListItem(list, i, "");
        if (i < 0 || i >= count) continue;
        FUZZ_CHECK(item.find('\0') == Text::npos && item.find(list[0]) == Text::npos);
    }
    for (const char* name : {"Charset", "FontName", "Title", "=", ""})
        ListValue(list, name, "-");
    if (count > 0) ListValue(list, ListItem(list, 0, "x"), "-");

    const Text chosen = ListChooseDelimiter(list);
    FUZZ_CHECK(chosen.size() == list.size());

    // Setting an item keeps the others and reads back as set.
    const int index = int(size % 13) - 1;
    const Text value = list.substr(size / 2);
    Text changed = list;
    if (!ListSetItem(changed, index, value)) {
        FUZZ_CHECK(changed == list);
        return 0;
    }
    const Text stored = value.substr(0, value.find('\0'));
    if (index >= 0) FUZZ_CHECK(ListItem(changed, index, "") == stored);
    for (int i = 0; i < count; ++i)
        if (i != index) FUZZ_CHECK(ListItem(changed, i, "") == ListItem(list, i, ""));
    return 0;
}
