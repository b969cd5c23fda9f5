/*
 * Matches executables against a wanted program and picks a main window; Add records windows, Score
 * must run next, then MainWindow reads the scores.
 */
#include "update/process_analyzer.h"

namespace zelkor {

bool ProcessMatches(const Text& wanted, const Text& wantedShort, const Text& exePath,
                    const Text& fileName, const Text& exeShortPath) {
    if (TrimControl(wanted).empty()) return false;
    return SameTextTrimmed(exePath, wanted) ||
           (!fileName.empty() && SameTextTrimmed(fileName, wanted)) ||
           (!exeShortPath.empty() && !wantedShort.empty() &&
            SameTextTrimmed(exeShortPath, wantedShort));
}

bool TAnalizer::Add(uintptr_t window) {
    // When all slots are full, the window is dropped.
    if (count >= kSlots) return false;
    windows[count++] = window;
    return true;
}

void TAnalizer::Score(WindowFacts& facts) {
    for (int i = 0; i < count; ++i) {
        uintptr_t root = facts.Owner(windows[i]);
        if (!root) continue;
        // Owner chains end; a broken one must not hold the agent forever.
        for (int step = 0; step < 4096; ++step) {
            const uintptr_t next = facts.Owner(root);
            if (!next) break;
            root = next;
        }
        for (int j = 0; j < count; ++j)
            if (windows[j] == root) ++scores[j];
    }
    for (int i = 0; i < count; ++i) {
        // Shifting first makes ownership outweigh title and visibility together.
        scores[i] = uint16_t(scores[i] << 2);
        if (facts.HasTitle(windows[i])) scores[i] = uint16_t(scores[i] + 2);
        if (facts.IsVisible(windows[i])) scores[i] = uint16_t(scores[i] + 1);
    }
}

uintptr_t TAnalizer::MainWindow() const {
    int best = -1;
    for (int i = 0; i < count; ++i)
        if (scores[i] > 0 && (best < 0 || scores[i] > scores[best])) best = i;
    return best < 0 ? 0 : windows[best];
}

} // namespace zelkor
