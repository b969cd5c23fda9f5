/*
 * Shows the inform dialog: a window with a read-only RichEdit holding a plain-text page and, for a
 * web address, a button in a bottom band that opens it. RunDialog builds the windows, streams the
 * page in and runs its own message loop until WM_DESTROY sets the shared InformState's done flag.
 * InformProc lays out, paints and handles the button through that same state. ShowInformPage
 * filters the address first, so only an http or https address reaches the button, and the state is
 * cleared before and after each run.
 */
#include "ui/inform_dialog.h"

#include <windows.h>

#include <richedit.h>
#include <shellapi.h>

#include <cstring>

#include "ui/inform_layout.h"
#include "util/system_library.h"
#include "util/system_text.h"
#include "util/win_handles.h"
#include "util/window_helpers.h"

namespace zelkor {
namespace {

constexpr const char* kClassName = "ZRichEditBox";
constexpr int kButtonId = 1;

// One dialog at a time; its windows and fonts live while it is up.
struct InformState {
    HWND dialog = nullptr;
    HWND text = nullptr;
    HWND button = nullptr;
    Text address;
    bool done = false;
};

InformState& State() {
    // Never destroyed: the stub ends with ExitProcess, which runs no destructor.
    static InformState& state = *new InformState();
    return state;
}

// Called on every WM_SIZE and once after the controls exist; the null checks matter because
// WM_SIZE can arrive while the dialog is being created, before its child windows exist. With no
// button the text takes the whole height.
void Place(HWND window) {
    InformState& state = State();
    RECT client;
    GetClientRect(window, &client);
    const InformAreas areas = InformAreasFor(client.right, client.bottom, state.button != nullptr);
    // As MoveWindow would, through the one call the message box uses too.
    if (state.text)
        SetWindowPos(state.text, nullptr, areas.text.x, areas.text.y, areas.text.width,
                     areas.text.height, SWP_NOZORDER | SWP_NOACTIVATE);
    if (state.button)
        SetWindowPos(state.button, nullptr, areas.button.x, areas.button.y, areas.button.width,
                     areas.button.height, SWP_NOZORDER | SWP_NOACTIVATE);
}

// With a button, the bottom kInformBand pixels become a band: for a client bottom of 300, a dark
// one-pixel line at y 257, then button-face colour from 258 to 300.
void Paint(HWND window) {
    PAINTSTRUCT paint;
    HDC dc = BeginPaint(window, &paint);
    RECT client;
    GetClientRect(window, &client);
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    if (State().button) {
        RECT band = client;
        band.top = client.bottom - kInformBand;
        band.bottom = band.top + 1;
        FillRect(dc, &band, GetSysColorBrush(COLOR_3DDKSHADOW));
        band.top = client.bottom - kInformBand + 1;
        band.bottom = client.bottom;
        FillRect(dc, &band, GetSysColorBrush(COLOR_BTNFACE));
    }
    EndPaint(window, &paint);
}

LRESULT CALLBACK InformProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_SIZE:
        Place(window);
        return 0;
    case WM_PAINT:
        Paint(window);
        return 0;
    case WM_COMMAND:
        // Both the id and the sender are checked, so another control's command with the same id
        // opens nothing. The dialog is destroyed after the open whether or not it succeeded.
        if (LOWORD(wParam) == kButtonId && HWND(lParam) == State().button) {
            ShellOpen(State().address, Text(), SW_SHOWNORMAL);
            DestroyWindow(window);
            return 0;
        }
        break;
    case WM_DESTROY:
        // Ends RunDialog's loop; the message still goes on to the default procedure.
        State().done = true;
        break;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

// The page goes in as plain text: through SetWindowText a page that starts
// like rich text would be parsed as such.
DWORD CALLBACK ReadPage(DWORD_PTR cookie, LPBYTE buffer, LONG wanted, LONG* given) {
    // EM_STREAMIN calls this repeatedly; each call copies up to `wanted` bytes from the front of
    // the remaining text and erases them, and a call that gives 0 bytes ends the stream. Returning
    // 0 reports no error.
    Text& rest = *reinterpret_cast<Text*>(cookie);
    const size_t count = rest.size() < size_t(wanted) ? rest.size() : size_t(wanted);
    std::memcpy(buffer, rest.data(), count);
    rest.erase(0, count);
    *given = LONG(count);
    return 0;
}

HFONT MakeFont(int height, int charset, const Text& face) {
    return CreateFaceFont(height, FW_NORMAL, charset, FF_SWISS | DEFAULT_PITCH, face.c_str());
}

// False when a quit (a stop request) cut the dialog short: the dialog goes,
// and the quit is posted again for the loop it belongs to.
bool RunDialog(HWND owner, const Text& title, const Text& buttonCaption, int charset, int fontSize,
               const Text& fontFace, bool rightToLeft, int width, int height, const Text& address,
               const Text& text) {
    InformState& state = State();
    // Cleared first so no button, done flag or address from an earlier dialog carries over.
    state = InformState();
    state.address = address;
    bool cutShort = false;
    // The library, both fonts and the class are held for the whole function, so they stay alive
    // while the windows use them.
    const Library richEdit(LoadRichEdit());
    // The button follows the given point size; the text uses a fixed height of 15 and the face
    // InformTextFace picks.
    const GdiObject buttonFont(MakeFont(-PointsToPixels(fontSize), charset, fontFace));
    const GdiObject textFont(MakeFont(15, charset, InformTextFace(fontFace)));

    const WindowClass dialogClass(RegisterDialogClass(kClassName, InformProc));

    // Centred on the primary screen; a dialog larger than the screen gets a negative x or y.
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    state.dialog = CreateTextWindow(WS_EX_DLGMODALFRAME, kClassName, title,
                                    WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_VISIBLE, x, y,
                                    width, height, owner, nullptr, nullptr);
    // When the dialog cannot be made, nothing cut it short, so the function still returns true.
    if (state.dialog) {
        DWORD style =
            WS_CHILD | WS_VISIBLE | WS_VSCROLL | ES_MULTILINE | ES_READONLY | ES_WANTRETURN;
        if (rightToLeft) style |= ES_RIGHT;
        state.text = CreateTextWindow(rightToLeft ? WS_EX_RTLREADING : 0, RichEditClass(), Text(),
                                      style, 0, 0, 10, 10, state.dialog, nullptr, nullptr);
        if (state.text) {
            SendMessageA(state.text, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
            SendMessageA(state.text, WM_SETFONT, WPARAM(textFont.Get()), 0);
            SendMessageA(state.text, EM_SETBKGNDCOLOR, 0, LPARAM(GetSysColor(COLOR_WINDOW)));
            // RichEdit 2.0 reads UTF-16, without its terminator.
            const bool wide = UsesWideCalls();
            // The ANSI path streams the bytes as they are; the wide path replaces them with the
            // UTF-16 units read as bytes, so "ab" becomes 4 bytes.
            Text rest = text;
            if (wide) {
                const WideText units(text);
                rest.assign(reinterpret_cast<const char*>(units.Units()),
                            size_t(WideLength(units)) * sizeof(wchar_t));
            }
            // The cookie is the address of `rest`, which ReadPage consumes; `rest` lives in this
            // block, past the EM_STREAMIN send.
            EDITSTREAM stream = {DWORD_PTR(&rest), 0, ReadPage};
            SendMessageA(state.text, EM_STREAMIN, wide ? SF_TEXT | SF_UNICODE : SF_TEXT,
                         LPARAM(&stream));
        }
        // `address` is already filtered by ShowInformPage, so a non-empty one is a web address.
        if (!address.empty()) {
            state.button = CreateTextWindow(0, "Button", buttonCaption,
                                            WS_CHILD | WS_VISIBLE | BS_DEFPUSHBUTTON, 0, 0, 10, 10,
                                            state.dialog, HMENU(kButtonId), nullptr);
            SendMessageA(state.button, WM_SETFONT, WPARAM(buttonFont.Get()), 0);
            SetFocus(state.button);
        }
        // Laid out once by hand, since a WM_SIZE sent while the dialog was created came before its
        // children existed.
        Place(state.dialog);
        MSG message;
        while (!state.done) {
            const BOOL got = GetMessageA(&message, nullptr, 0, 0);
            // 0 means WM_QUIT and -1 an error; either way the dialog goes and the call counts as
            // cut short. Only a real quit is posted again, with its exit code, so the caller's
            // loop also sees it.
            if (got <= 0) {
                cutShort = true;
                DestroyWindow(state.dialog);
                if (got == 0) PostQuitMessage(int(message.wParam));
                break;
            }
            TranslateMessage(&message);
            DispatchMessageA(&message);
        }
    }
    // Cleared after the windows are gone, so no stale handles stay in the shared state.
    state = InformState();
    return !cutShort;
}

} // namespace

bool ShellOpen(const Text& file, const Text& parameters, int showCommand) {
    const HINSTANCE result =
        ShellExecuteA(GetDesktopWindow(), nullptr, file.c_str(),
                      parameters.empty() ? nullptr : parameters.c_str(), nullptr, showCommand);
    // ShellExecute returns a value above 32 on success and an error code of 32 or less otherwise.
    return reinterpret_cast<INT_PTR>(result) > 32;
}

bool ShowInformPage(HWND__* owner, const Text& title, const Text& buttonCaption, int charset,
                    int fontSize, const Text& fontFace, bool rightToLeft, int width, int height,
                    const Text& address, const Text& text) {
    // Only the user's click opens the address, and only a web address.
    const Text web = InformButtonAddress(address);
    // No page and no usable address: no dialog, and false, the same answer as a dialog cut short.
    if (text.empty() && web.empty()) return false;
    return RunDialog(owner, title, buttonCaption, charset, fontSize, fontFace, rightToLeft, width,
                     height, web, text);
}

} // namespace zelkor
