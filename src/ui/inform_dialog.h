// The inform dialog: a downloaded page in a read-only RichEdit, with an
// optional button that opens a web address.
#pragma once

#include "util/text.h"

struct HWND__;

namespace zelkor {

// True when something was shown: the dialog (returns once it is closed),
// or the address opened directly because there is no text. False also for
// a dialog that a stop request cut short: it is gone, and the quit waits
// again for the loop it belongs to.
bool ShowInformPage(HWND__* owner, const Text& title, const Text& buttonCaption, int charset,
                    int fontSize, const Text& fontFace, bool rightToLeft, int width, int height,
                    const Text& address, const Text& text);

// The shell's default action on a path or address; true on success.
bool ShellOpen(const Text& file, const Text& parameters, int showCommand);

} // namespace zelkor
