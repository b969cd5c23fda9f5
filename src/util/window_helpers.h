// Small window helpers: waiting while dispatching messages, the AutoPlay
// refusal, points to pixels, centring in the work area, dialog classes.
#pragma once

#include <windows.h>

#include "util/text.h"

namespace zelkor {

// Dispatches every pending message of the thread, then sleeps `sleepMs`
// (0: returns at once).
void PumpMessages(DWORD sleepMs);
// Waits `ms` while dispatching messages; slice 0 means ms / 10 within 1..25.
void WaitPumping(DWORD ms, DWORD sliceMs);
// Waits until `object` is signalled, dispatching messages as they arrive;
// a quit seen meanwhile is posted again once the wait is over.
void WaitPumpingFor(HANDLE object);
// True while a quit (a stop request) waits in the thread's queue; it stays
// there for the loop it belongs to.
bool QuitPending();
void SetCancelAutoPlay(bool on);
// The registered "QueryCancelAutoPlay" message, or 0 while not registered.
UINT CancelAutoPlayMessage();
int PointsToPixels(int points);
// The program's own icon ("MainIcon"), which its windows show.
HICON LoadMainIcon();
// A font with the default width, angles, precision and quality; `height` as
// CreateFont takes it (negative: the character height in pixels).
HFONT CreateFaceFont(int height, int weight, int charset, int pitchAndFamily, const char* face);
POINT CenterInWorkArea(int width, int height);
Text GetWindowTextOf(HWND window);
// Registers a class of this module for a dialog-like window: button-face
// background, arrow cursor, redrawn when resized. 0 when it failed.
// Like every class of ours, a wide one where Windows has the wide
// functions: its windows then take texts in any script.
ATOM RegisterDialogClass(const char* className, WNDPROC procedure);
ATOM RegisterWindowClass(WNDCLASSA& windowClass, const Text& className);
// The default procedure for the windows of those classes.
LRESULT CALLBACK DefaultWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// A window whose text is a program text, of a class of ours or of the
// system's.
HWND CreateTextWindow(DWORD exStyle, const char* className, const Text& text, DWORD style, int x,
                      int y, int width, int height, HWND parent, HMENU menu, void* param);
void SetWindowTextOf(HWND window, const Text& text);
// The top-level window of one of those classes (a class named after a
// path holds any script), or null.
HWND FindWindowOfClass(const Text& className);

} // namespace zelkor
