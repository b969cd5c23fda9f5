// The rich message box used for every question and notice, and its front
// end: default titles and captions, the bold heading, right-to-left layout.
#pragma once

#include "ui/message_box_text.h"
#include "util/text.h"

struct HWND__;

namespace zelkor {

// kDefaultButtonCaptions, kDefaultTitles, MessageBoxKind and
// ApplyMessageBoxDefaults come from ui/message_box_text.h.

// Owner 0: the active window, with a bold heading; 1: the active window
// without heading; any other value: that window, without heading.
inline HWND__* const kOwnerWithHeading = nullptr;
inline HWND__* const kOwnerActiveWindow = reinterpret_cast<HWND__*>(1);

void ShowErrorBox(HWND__* owner, const Text& text, const Text& title, int charset,
                  const Text& buttons);
void ShowAttentionBox(HWND__* owner, const Text& text, const Text& title, int timeoutMs,
                      int charset, const Text& buttons);
bool AskYesNo(HWND__* owner, const Text& text, const Text& title, int charset, const Text& buttons);
bool AskOkCancel(HWND__* owner, const Text& text, const Text& title, int charset,
                 const Text& buttons);
int ShowMessageBox(HWND__* owner, const Text& text, const Text& title, int timeoutMs,
                   unsigned flags, int charset, const Text& buttons);

void SetMsgBoxFont(const Text& faceName, int points, int charset);
// Shows the box modally on the calling thread; 0 when it was closed
// without a button.
int RunMessageBox(HWND__* owner, const Text& text, const Text& title, int timeoutMs, unsigned flags,
                  const Text& buttons);

} // namespace zelkor
