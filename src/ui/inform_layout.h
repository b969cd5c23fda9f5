// The inform dialog's arithmetic: where the text and the button go, and
// which face the text takes.
#pragma once

#include "util/text.h"

namespace zelkor {

struct InformRect {
    int x, y, width, height;
};

constexpr int kInformBand = 43; // the bottom band that holds the button

struct InformAreas {
    InformRect text;
    InformRect button; // meaningful only with a button
};

InformAreas InformAreasFor(int clientWidth, int clientHeight, bool hasButton);

// "Tahoma" (exactly) and an empty face read better as "Verdana".
Text InformTextFace(const Text& fontFace);

// Blanks and control bytes off both ends of the button's address.
Text TrimAddress(const Text& address);

// The address the button may open: only an http:// or https:// address
// (trimmed), never a program, a file or another protocol; else empty.
Text InformButtonAddress(const Text& address);

} // namespace zelkor
