/*
 * Tests two things. ProcessMatches decides whether a wanted program names a process by full path,
 * bare name or short path form. TAnalizer chooses a main window from scored handles. FakeWindows
 * answers owner, title and visibility queries from maps and sets that each test fills, so the
 * window facts are fully controlled. Every TAnalizer test calls Add for its windows, then Score
 * with the facts, before it reads scores or MainWindow.
 */
#include <gtest/gtest.h>

#include <map>
#include <set>

#include "update/process_analyzer.h"

namespace zelkor {
namespace {

class FakeWindows final : public WindowFacts {
  public:
    std::map<uintptr_t, uintptr_t> owners;
    std::set<uintptr_t> titled;
    std::set<uintptr_t> visible;
    // A window with no owner entry answers 0. The count check comes first, so operator[] never
    // inserts an entry.
    uintptr_t Owner(uintptr_t w) override { return owners.count(w) ? owners[w] : 0; }
    bool HasTitle(uintptr_t w) override { return titled.count(w) > 0; }
    bool IsVisible(uintptr_t w) override { return visible.count(w) > 0; }
};

TEST(ProcessMatch, PathNameAndShortForm) {
    // The cases expect case-insensitive paths and ignore spaces around the wanted string. A bare
    // name matches only when the process name is given. A short-form path matches through the
    // short form, and an empty wanted string matches nothing.
    const struct {
        const char* wanted;
        const char* wantedShort;
        const char* path;
        const char* name;
        const char* shortPath;
        bool match;
    } cases[] = {
        {"C:\\App\\Editor.exe", "", "c:\\app\\EDITOR.EXE", "EDITOR.EXE", "", true},
        {"  C:\\App\\Editor.exe ", "", "c:\\app\\EDITOR.EXE", "", "", true},
        {"Editor.exe", "", "C:\\App\\Editor.exe", "Editor.exe", "", true},
        {"Editor.exe", "", "C:\\App\\Editor.exe", "", "", false}, // by path only
        {"C:\\LONGNA~1\\Editor.exe", "C:\\LONGNA~1\\EDITOR.EXE", "C:\\Long name\\Editor.exe",
         "Editor.exe", "C:\\LONGNA~1\\EDITOR.EXE", true},
        {"C:\\Other\\Editor.exe", "", "C:\\App\\Editor.exe", "", "", false},
        {"", "", "", "", "", false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.wanted);
        EXPECT_EQ(ProcessMatches(c.wanted, c.wantedShort, c.path, c.name, c.shortPath), c.match);
    }
}

TEST(TAnalizer, MainWindowOwnsTheMostAndIsTitledAndVisible) {
    FakeWindows facts;
    // 1: hidden titled; 2: the main window, owning 3 and 4; 4 owns 5.
    facts.owners = {{3, 2}, {4, 2}, {5, 4}};
    facts.titled = {1, 2, 3, 4, 5};
    facts.visible = {2, 3, 4, 5};
    TAnalizer analyzer(7);
    for (uintptr_t w : {1, 2, 3, 4, 5})
        ASSERT_TRUE(analyzer.Add(w));
    analyzer.Score(facts);
    // The expected scores read as 2 for a title, 1 for being visible and 4 per owned window, with
    // ownership counted through owners. Window 2 owns 3, 4 and 5, so it scores 3 × 4 + 2 + 1 = 15.
    EXPECT_EQ(analyzer.scores[0], 2);
    EXPECT_EQ(analyzer.scores[1], 3 * 4 + 2 + 1); // owns 3, 4 and, through 4, 5
    EXPECT_EQ(analyzer.scores[2], 3);
    EXPECT_EQ(analyzer.MainWindow(), 2u);
}

TEST(TAnalizer, TiesGoToTheFirstAndZeroNeverWins) {
    FakeWindows facts;
    facts.visible = {8, 9};
    TAnalizer tie(1);
    tie.Add(9);
    tie.Add(8);
    tie.Score(facts);
    // Windows 9 and 8 are both visible and untitled, so their scores tie, and the first one added
    // wins.
    EXPECT_EQ(tie.MainWindow(), 9u);

    FakeWindows nothing;
    TAnalizer none(1);
    none.Add(3);
    none.Add(4);
    none.Score(nothing);
    // With no facts every score is zero, and zero never yields a main window, even with no windows
    // added.
    EXPECT_EQ(none.MainWindow(), 0u);
    EXPECT_EQ(TAnalizer(1).MainWindow(), 0u);
}

TEST(TAnalizer, NeverWritesPastItsSlotsAndSurvivesOwnerLoops) {
    FakeWindows facts;
    facts.owners = {{1, 2}, {2, 1}}; // a loop the platform should never give
    TAnalizer analyzer(1);
    // Adding 2100 windows fills every slot; after that, count stays at kSlots and Add returns
    // false.
    for (uintptr_t w = 1; w <= 2100; ++w)
        analyzer.Add(w);
    EXPECT_EQ(analyzer.count, TAnalizer::kSlots);
    EXPECT_FALSE(analyzer.Add(5000));
    // Windows 1 and 2 own each other, so Score must finish despite the cycle in ownership.
    analyzer.Score(facts);
    EXPECT_EQ(analyzer.count, TAnalizer::kSlots);
    EXPECT_NE(analyzer.MainWindow(), 0u);
}

} // namespace
} // namespace zelkor
