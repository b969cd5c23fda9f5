/*
 * Tests the message box markup. ExpandEscapes turns the escapes and the <P>/<T> tags into CR LF
 * and tab. ParseBoxText removes bold tags and reports each bold run as start and end positions in
 * the expanded text. WithHeading builds markup that ParseBoxText then reads back.
 * ApplyMessageBoxDefaults fills empty button lists and titles. WideRichEditPosition converts a
 * byte position in the text to the position the rich edit control counts.
 */
#include <gtest/gtest.h>

#include "ui/message_box_text.h"

namespace zelkor {
namespace {

// The markup fed in, the plain text expected, and the expected bold runs as {start, end} pairs.
struct RunCase {
    Text markup;
    Text text;
    std::vector<std::pair<int, int>> runs;
};

// Flattening the runs to pairs lets EXPECT_EQ compare and print whole lists.
std::vector<std::pair<int, int>> RunsOf(const BoxText& box) {
    std::vector<std::pair<int, int>> runs;
    for (const BoldRun& run : box.boldRuns)
        runs.emplace_back(run.start, run.end);
    return runs;
}

// In these literals "\\\\n" is two backslashes followed by n. Only that doubled form is an escape,
// and only with a lowercase letter.
TEST(MessageBoxText, EscapesExpandInOrderAndTheDoubledTagLosesOneBracket) {
    const std::pair<Text, Text> cases[] = {
        {"a\\\\nb", "a\r\nb"},
        {"a\\\\tb", "a\tb"},
        {"a\\nb\\\\Nc", "a\\nb\\\\Nc"}, // one backslash, or a capital N: no escape
        {"1<P>2<p>3", "1\r\n2\r\n3"},
        {"1<T>2<t>3", "1\t2\t3"},
        {"<<b>x</b>", "<b>x</b>"},
        {"<<B>x", "<<B>x"},   // exact case only
        {" <<b>x", " <<b>x"}, // only at the very start
        {"<<b>", "<b>"},
        {"", ""},
    };
    for (const auto& [markup, expected] : cases) {
        SCOPED_TRACE(markup);
        EXPECT_EQ(ExpandEscapes(markup), expected);
    }
}

TEST(MessageBoxText, BoldRunsComeFromMatchedTagsOnly) {
    const RunCase cases[] = {
        {"a<b>b</B>c", "abc", {{1, 2}}},
        {"</B>x<B>y</B>", "xy", {}},
        {"<B>one</B> and <b>two</b>", "one and two", {{0, 3}, {8, 11}}},
        {"<B>open", "open", {}},
        {"x</b>y</B>", "xy", {}},
        {"<B></B>x", "x", {}},
        // Positions are counted after the escapes: CR LF is two characters.
        {"<P>a<B>b</B>", "\r\nab", {{3, 4}}},
        {"a\\\\t<b>b</b>", "a\tb", {{2, 3}}},
        {"<b>x</b>", "x", {{0, 1}}},
        // Nested tags, and a tag that appears once another is taken out:
        // more runs than the markup shows tags, up to one per 7 characters.
        {"<B><B>x</B></B>", "x", {{0, 4}, {0, 1}}},
        {"<<B>B>x</B>y</B>", "xy", {{1, 4}, {0, 2}}},
    };
    for (const RunCase& c : cases) {
        SCOPED_TRACE(c.markup);
        const BoxText box = ParseBoxText(c.markup);
        EXPECT_EQ(box.text, c.text);
        EXPECT_EQ(RunsOf(box), c.runs);
    }
}

// 70000 characters push the second run's positions past 65535, so only the first run {0, 1}
// remains.
TEST(MessageBoxText, RunsBeyondSixteenBitPositionsAreDropped) {
    const Text longText(70000, 'x');
    const BoxText box = ParseBoxText("<b>a</b>" + longText + "<b>y</b>");
    EXPECT_EQ(box.text, "a" + longText + "y");
    EXPECT_EQ(RunsOf(box), (std::vector<std::pair<int, int>>{{0, 1}}));
}

TEST(MessageBoxText, HeadingUpperCasesOnlyTheDefaultTitles) {
    const std::pair<Text, Text> cases[] = {
        {"Error", "ERROR"},
        {"Attention", "ATTENTION"},
        {"Confirm", "CONFIRM"},
        {"Fehler", "Fehler"},
        {"error", "error"},
        {"Err", "Err"},
        {"", ""},
    };
    for (const auto& [title, heading] : cases) {
        SCOPED_TRACE(title);
        // The title is wrapped as "<<b>...</b>". The doubled bracket at the very start is reduced
        // to "<b>" by ExpandEscapes. Two <P> breaks follow, then the text and one more <P>. Only
        // the exact titles "Error", "Attention" and "Confirm" are upper-cased.
        EXPECT_EQ(WithHeading(title, "Disk full"), "<<b>" + heading + "</b><P><P>Disk full<P>");
    }
}

TEST(MessageBoxText, HeadingShowsBoldTitleEmptyLineAndText) {
    const BoxText box = ParseBoxText(WithHeading("Error", "Disk full"));
    EXPECT_EQ(box.text, "ERROR\r\n\r\nDisk full\r\n");
    EXPECT_EQ(RunsOf(box), (std::vector<std::pair<int, int>>{{0, 5}}));
    // A text that itself starts with a bold tag keeps both runs.
    const BoxText bold = ParseBoxText(WithHeading("Confirm", "<b>Go</b> on?"));
    EXPECT_EQ(bold.text, "CONFIRM\r\n\r\nGo on?\r\n");
    // The second run starts at 11: seven letters of "CONFIRM", plus two CR LF pairs of two
    // characters each. "Go" ends it at 13.
    EXPECT_EQ(RunsOf(bold), (std::vector<std::pair<int, int>>{{0, 7}, {11, 13}}));
}

// Each kind gets the same seven-button list when the buttons are empty, and a title chosen by
// kind. Non-empty buttons and titles are left alone.
TEST(MessageBoxText, DefaultsFillOnlyEmptyCaptionsAndTitles) {
    const std::pair<MessageBoxKind, Text> kinds[] = {
        {kErrorBox, "Error"}, {kAttentionBox, "Attention"}, {kQuestionBox, "Confirm"}};
    for (const auto& [kind, title] : kinds) {
        Text buttons, shownTitle;
        ApplyMessageBoxDefaults(buttons, shownTitle, kind);
        EXPECT_EQ(buttons, "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|");
        EXPECT_EQ(shownTitle, title);
    }
    Text buttons = "|Ja|", title = "Frage";
    ApplyMessageBoxDefaults(buttons, title, kQuestionBox);
    EXPECT_EQ(buttons, "|Ja|");
    EXPECT_EQ(title, "Frage");
}

// RichEdit 2.0 counts UTF-16 units, and a line break as one character.
TEST(MessageBoxText, WideRichEditPositionsCountUnitsAndBreaksOnce) {
    const Text text = "a\r\n\xD0\x96\xE6\x95\xB0\xF0\x9F\x98\x80"
                      "b";
    const struct {
        int position;
        int units;
    } cases[] = {{0, 0}, {1, 1}, {2, 2}, {3, 2}, {5, 3}, {8, 4}, {12, 6}, {13, 7}, {99, 7}};
    for (const auto& c : cases)
        EXPECT_EQ(WideRichEditPosition(text, c.position), c.units) << c.position;
}

} // namespace
} // namespace zelkor
