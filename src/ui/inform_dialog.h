// The inform dialog: a downloaded page in a read-only RichEdit, with an
// optional button that opens a web address.
#pragma once

#include "util/text.h"

struct HWND__;

namespace zelkor {

// True when the dialog was shown (it returns once it is closed). The page
// is plain text; the button comes only for an http:// or https:// address,
// which it opens on the user's click and never otherwise. False also for a
// dialog that a stop request cut short: it is gone, and the quit waits again
// for the loop it belongs to.
bool ShowInformPage(HWND__* owner, const Text& title, const Text& buttonCaption, int charset,
                    int fontSize, const Text& fontFace, bool rightToLeft, int width, int height,
                    const Text& address, const Text& text);

// The shell's default action on a path or address; true on success.
bool ShellOpen(const Text& file, const Text& parameters, int showCommand);

} // namespace zelkor
