// The switch parser over any command line a user or a shortcut may pass.
#include "fuzz_check.h"
#include "util/switches.h"

using namespace zelkor;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    const Text raw = fuzz::Bytes(data, size);
    const Text args = ArgumentTextOf(raw, "C:\\Program Files\\Setup.exe");
    FUZZ_CHECK(args.size() <= raw.size());
    ArgumentTextOf(raw, "");
    for (const char* name :
         {"/hide", "/SleepX=", "/SpanDiskFName1=", "/SpanCdLvl=", "/S", "=", ""}) {
        HasSwitchIn(args, name);
        FUZZ_CHECK(GetSwitchValueIn(args, name).size() <= args.size() + 4);
        GetSwitchIntIn(args, name, -1);
    }

    // A number that parses renders back to the same value.
    int64_t value = 0;
    if (ParseSwitchInt(raw, value)) {
        int64_t again = 0;
        FUZZ_CHECK(ParseSwitchInt(IntToText(value), again) && again == value);
    } else {
        FUZZ_CHECK(value == 0);
    }
    return 0;
}
