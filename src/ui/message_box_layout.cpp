/*
 * Arithmetic for the message box: line height, the text's measured extent, a wider width for bold
 * text, the window size, and where the text control, buttons and painted bands go. Measurements
 * come through the LineMeasure and TextControlProbe interfaces, so these sums need no window of
 * their own.
 */
#include "ui/message_box_layout.h"

#include <algorithm>

namespace zelkor {

namespace {

constexpr char kLineBreak[] = "\r\n";
constexpr size_t kLineBreakSize = sizeof kLineBreak - 1;
constexpr int kTextPadding = 10;
constexpr int kButtonBandHeight = 36;

} // namespace

int BoxLineHeight(int textHeight, int externalLeading, const Text& faceName) {
    // This face's lines come out one pixel taller than its metrics say.
    const int extra = SameTextTrimmed(faceName, "MS PGothic") ? 1 : 0;
    return textHeight + externalLeading + extra;
}

Extent MeasureBoxText(const Text& text, int lineHeight, LineMeasure& measure) {
    // An empty text is measured as one space, so the box still gets one line of height.
    const Text measured = text.empty() ? Text(" ") : text;
    Extent size{0, 0};
    size_t start = 0;
    while (start <= measured.size()) {
        size_t end = measured.find(kLineBreak, start);
        if (end == Text::npos) end = measured.size();
        const bool moreFollows = end < measured.size();
        // A final line break adds no line.
        if (end > start || moreFollows) {
            const int cx = measure.WidthOf(measured.substr(start, end - start));
            size.width = std::max(size.width, cx + kTextPadding);
            // A line wider than kBoxMaxTextWidth counts as wrapped: were the limit 400, a
            // 900-pixel line would take 900 / 400 + 1 = 3 line heights.
            size.height += (cx / kBoxMaxTextWidth + 1) * lineHeight;
        }
        if (!moreFollows) break;
        start = end + kLineBreakSize;
    }
    size.width = std::min(size.width, kBoxMaxTextWidth);
    return size;
}

int WidthForBoldText(int width, int height, TextControlProbe& probe) {
    int widest = width;
    // Widens by kTextPadding up to 20 times until the control asks for no more than the measured
    // height; failing that, it takes the widest width the control asked for, plus padding.
    for (int i = 0; i <= 20; ++i) {
        const Extent requested = probe.RequestedSizeAt(width + kTextPadding * i);
        if (requested.height <= height) return width + kTextPadding * i;
        widest = std::max(widest, requested.width);
    }
    return widest + kTextPadding;
}

Extent BoxSizeFor(Extent textControl, const FrameMetrics& frame) {
    // Short text gets wider margins: under 200 pixels wide, 64 on each side instead of 32; under
    // 39 high, 45 above and below instead of 32.
    const int marginX = textControl.width < 200 ? 64 : 32;
    const int marginY = textControl.height < 39 ? 45 : 32;
    const int width = textControl.width + kBoxLeftBandWidth + 2 * marginX + 2 * frame.frameWidth;
    const int height = textControl.height + kButtonBandHeight + 2 * marginY +
                       2 * frame.frameHeight + frame.captionHeight;
    return {std::max(width, kBoxMinWidth), height};
}

BoxRect TextControlRect(Extent client, Extent textControl) {
    const int left = kBoxLeftBandWidth + (client.width - kBoxLeftBandWidth - textControl.width) / 2;
    const int top = (client.height - kButtonBandHeight - textControl.height) / 2;
    // The height reaches down to 39 pixels above the client's bottom, just over the button band.
    return {left, top, textControl.width, client.height - top - 39};
}

BoxRect ButtonRect(Extent client, int index, int count) {
    // The rightmost button starts 80 pixels from the right; the others touch it.
    const int left = client.width - 80 - kBoxButtonWidth * (count - 1 - index);
    return {left, client.height - 29, kBoxButtonWidth, kBoxButtonHeight};
}

BoxPaintLayout PaintLayoutFor(Extent client) {
    BoxPaintLayout layout;
    layout.shadowLineY = client.height - 37;
    layout.lightLineY = client.height - 36;
    layout.buttonBand = {0, client.height - 35, client.width, 35};
    layout.leftBand = {0, 0, kBoxLeftBandWidth, client.height - 37};
    return layout;
}

} // namespace zelkor
