/*
 * Turns download progress into a text of the bytes done and an average rate. The rate comes from
 * two five-slot sliding windows, one of tick counts and one of byte counts per step.
 */
#include "net/download_rate.h"

#include "util/numbers.h"

namespace zelkor {
namespace {

constexpr int kSlots = 5;

} // namespace

int64_t PushSample(SampleWindow& window, uint32_t value, bool wantSum) {
    for (int i = 0; i + 1 < kSlots; ++i)
        window.slots[i] = window.slots[i + 1];
    window.slots[kSlots - 1] = value;
    // Unsigned subtraction still spans a GetTickCount wrap: 5 minus 0xFFFFFFFB gives 10.
    if (!wantSum) return int64_t(uint32_t(value - window.slots[0]));
    int64_t sum = 0;
    for (uint32_t slot : window.slots)
        sum += slot;
    return sum;
}

Text FormatProgressAt(RateWindows& windows, bool reset, int64_t total, int64_t done,
                      uint32_t stepBytes, uint32_t now) {
    if (reset) {
        // Filling every tick slot with now makes the first elapsed time 0, so no rate is printed
        // until time has passed.
        windows = RateWindows();
        for (uint32_t& slot : windows.ticks.slots)
            slot = now;
    }
    Text text = FillText("%/% Bytes   ", IntToText(done), IntToText(total));
    const int64_t elapsedMs = PushSample(windows.ticks, now, false);
    const int64_t bytes = PushSample(windows.bytes, stepBytes, true);
    if (elapsedMs > 0) {
        const double rate = double(bytes) / (double(elapsedMs) / 1000.0) / 1024.0;
        text += FormatDecimals(rate, 2);
        text += " KB/Sec";
    }
    return text;
}

} // namespace zelkor
