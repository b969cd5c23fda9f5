#include "ui/message_box_text.h"

#include "util/lists.h"

namespace zelkor {

namespace {

constexpr char kBoldOn[] = "<B>";
constexpr char kBoldOff[] = "</B>";
constexpr size_t kBoldOnSize = sizeof kBoldOn - 1;
constexpr size_t kBoldOffSize = sizeof kBoldOff - 1;

} // namespace

void ApplyMessageBoxDefaults(Text& buttons, Text& title, MessageBoxKind kind) {
    if (buttons.empty()) buttons = kDefaultButtonCaptions;
    if (title.empty()) title = ListItem(kDefaultTitles, int(kind), Text());
}

Text WithHeading(const Text& title, const Text& text) {
    const bool isDefault = Text(kDefaultTitles).find(FillText("|%|", title)) != Text::npos;
    const Text heading = isDefault ? UpperCaseAscii(title) : title;
    return FillText("<<b>%</b><P><P>%<P>", heading, text);
}

Text ExpandEscapes(const Text& text) {
    Text result = ReplaceAll(text, "\\\\n", "\r\n");
    result = ReplaceAll(result, "\\\\t", "\t");
    result = ReplaceAllIgnoreCase(result, "<P>", "\r\n");
    result = ReplaceAllIgnoreCase(result, "<T>", "\t");
    // Headings are written "<<b>"; only that exact start becomes a bold tag.
    if (result.find("<<b>") == 0) result.erase(0, 1);
    return result;
}

BoxText ParseBoxText(const Text& markup) {
    BoxText box{ExpandEscapes(markup), {}};
    Text& text = box.text;
    // Searched in step with `text`, so that tags match in any case.
    Text upper = UpperCaseAscii(text);
    // Each run takes seven characters of tags out of the text, so this many
    // places hold them all; made at once and cut to the runs found, since
    // growing the list would bring a copy of the vector's reallocation code.
    box.boldRuns = std::vector<BoldRun>(text.size() / (kBoldOnSize + kBoldOffSize));
    size_t runs = 0;
    for (size_t on = upper.find(kBoldOn); on != Text::npos; on = upper.find(kBoldOn)) {
        text.erase(on, kBoldOnSize);
        upper.erase(on, kBoldOnSize);
        const size_t off = upper.find(kBoldOff);
        if (off == Text::npos || off <= on) continue;
        text.erase(off, kBoldOffSize);
        upper.erase(off, kBoldOffSize);
        // The control takes 16-bit positions; a run beyond them is not shown
        // rather than shown somewhere else.
        if (off <= 0xFFFF && runs < box.boldRuns.size())
            box.boldRuns[runs++] = {uint16_t(on), uint16_t(off)};
    }
    box.boldRuns.erase(box.boldRuns.begin() + std::ptrdiff_t(runs), box.boldRuns.end());
    text = ReplaceAllIgnoreCase(text, kBoldOff, Text());
    return box;
}

int WideRichEditPosition(const Text& text, int position) {
    int units = 0;
    for (int i = 0; i < position && i < int(text.size()); ++i) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        // Continuation bytes and the LF of a CR LF add nothing.
        if ((c & 0xC0) != 0x80 && !(c == '\n' && i > 0 && text[i - 1] == '\r'))
            units += 1 + (c >= 0xF0);
    }
    return units;
}

} // namespace zelkor
