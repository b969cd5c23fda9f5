// The language file reader of zelkor-pack: whatever it accepts, the stub
// must read back as written.
#include <vector>

#include "environment/localised_strings.h"
#include "fuzz_check.h"
#include "language_file.h"
#include "util/lists.h"

using namespace zelkor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::string table, error;
    if (!ParseLanguageFile(fuzz::Bytes(data, size), &table, &error)) {
        FUZZ_CHECK(!error.empty());
        return 0;
    }
    const int sections = ListItemCount(table);
    FUZZ_CHECK(sections > 0);
    for (int i = 0; i < sections; ++i) {
        const Text item = ListItem(table, i, "");
        const Text name = ListItem(item, 0, "");
        FUZZ_CHECK(!name.empty());
        // The stub finds each section by its name.
        FUZZ_CHECK(FindLangItem(table, name) == item);
        for (int k = 1, count = ListItemCount(item); k < count; ++k) {
            const Text entry = ListItem(item, k, "");
            const size_t equals = entry.find('=');
            FUZZ_CHECK(equals != Text::npos && equals > 0);
            const Text value = entry.substr(equals + 1);
            // An empty value reads as the default, as for a missing key.
            if (!value.empty()) FUZZ_CHECK(ListValue(item, entry.substr(0, equals), "") == value);
        }
    }
    return 0;
}
