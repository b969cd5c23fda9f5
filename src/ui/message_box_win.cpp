// The box window: the text in a RichEdit control beside a coloured band,
// the buttons below it, and a nested message loop with keyboard rules of
// its own.
#include <windows.h>
#include <richedit.h>

#include <algorithm>
#include <vector>

#include "ui/message_box.h"
#include "ui/message_box_buttons.h"
#include "ui/message_box_flags.h"
#include "ui/message_box_layout.h"
#include "ui/message_box_text.h"
#include "util/run_ui.h"
#include "util/system_library.h"
#include "util/system_text.h"
#include "util/window_helpers.h"
#include "util/win_handles.h"

namespace zelkor {

namespace {

constexpr const char* kBoxClassName = "ZMsgBox";
constexpr UINT_PTR kTimeoutTimer = 1;
constexpr int kTextPadding = 10;
const COLORREF kBandColour = RGB(0, 78, 152);

// Process-wide: the font settings, and the RichEdit library, which stays
// loaded from the first box to the end of the program.
Text fontFace = kDefaultFontFace;
// 8 points until SetMsgBoxFont gives a non-zero size.
int fontPoints = 8;
int fontCharset = DEFAULT_CHARSET;
Library richEditLibrary;

// The box being shown. It lives in RunMessageBox; its window reaches it
// through the window's user data, so a box shown from inside another one
// keeps its own state.
struct Box {
    UINT flags = 0;
    int timeoutMs = 0;
    // The chosen button's result; it stays 0 when the box closes without one, and RunMessageBox
    // returns it.
    int result = 0;
    HWND window = nullptr;
    HWND text = nullptr;
    // False when RichEdit could not be made and `text` is a STATIC label instead.
    bool richText = false;
    HFONT font = nullptr;
    HICON icon = nullptr;
    // The window active when the box opened, disabled while it runs; `restored` makes sure it is
    // re-enabled only once.
    HWND disabledWindow = nullptr;
    bool restored = false;
    // Set on WM_DESTROY; ends RunBoxLoop.
    bool ended = false;
    // The size the RichEdit last asked for through EN_REQUESTRESIZE.
    Extent requested{0, 0};
    std::vector<BoxButton> buttons;
    // Parallel to `buttons`, index by index.
    std::vector<HWND> buttonWindows;
    // The default button's index, used for keys that arrive while focus is not on a button.
    int focused = 0;
};

// Null before WM_NCCREATE stores the pointer and after WM_NCDESTROY clears it.
Box* BoxOf(HWND window) {
    return reinterpret_cast<Box*>(GetWindowLongPtrA(window, GWLP_USERDATA));
}

void SetControlSize(HWND control, int width, int height) {
    SetWindowPos(control, nullptr, 0, 0, width, height, SWP_NOMOVE | SWP_NOZORDER | SWP_NOACTIVATE);
}

int IndexOfButton(const Box& box, HWND window) {
    if (!window) return -1;
    for (size_t i = 0; i < box.buttonWindows.size(); ++i)
        if (box.buttonWindows[i] == window) return int(i);
    return -1;
}

// The index wraps, so -1 goes to the last button and the count to the first; only the focused
// button gets the default style.
void FocusButton(Box& box, int index) {
    if (box.buttonWindows.empty()) return;
    box.focused = CyclicIndex(index, int(box.buttonWindows.size()));
    for (size_t i = 0; i < box.buttonWindows.size(); ++i) {
        const bool chosen = int(i) == box.focused;
        SendMessageA(box.buttonWindows[i], BM_SETSTYLE, chosen ? BS_DEFPUSHBUTTON : BS_PUSHBUTTON,
                     TRUE);
    }
    SetFocus(box.buttonWindows[box.focused]);
}

// `index` must be valid for `buttons`; closing through WM_CLOSE re-enables the disabled window and
// destroys the box.
void ChooseButton(Box& box, int index) {
    box.result = box.buttons[index].result;
    SendMessageA(box.window, WM_CLOSE, 0, 0);
}

void RestoreDisabledWindow(Box& box) {
    if (box.restored) return;
    box.restored = true;
    // A window destroyed since the box opened is skipped.
    if (!box.disabledWindow || !IsWindow(box.disabledWindow)) return;
    EnableWindow(box.disabledWindow, TRUE);
    SetActiveWindow(box.disabledWindow);
    SetFocus(box.disabledWindow);
}

void FillRectOf(HDC dc, const BoxRect& rect, HBRUSH brush) {
    const RECT area{rect.left, rect.top, rect.left + rect.width, rect.top + rect.height};
    FillRect(dc, &area, brush);
}

void PaintBox(const Box& box) {
    PaintDc paint(box.window);
    const HDC dc = paint.Get();
    RECT client;
    GetClientRect(box.window, &client);
    const BoxPaintLayout layout = PaintLayoutFor({client.right, client.bottom});
    FillRect(dc, &client, GetSysColorBrush(COLOR_WINDOW));
    FillRectOf(dc, {0, layout.shadowLineY, client.right, 1}, GetSysColorBrush(COLOR_3DDKSHADOW));
    FillRectOf(dc, {0, layout.lightLineY, client.right, 1}, HBRUSH(GetStockObject(WHITE_BRUSH)));
    FillRectOf(dc, layout.buttonBand, GetSysColorBrush(COLOR_BTNFACE));
    // A new brush on each paint, freed when bandBrush goes out of scope.
    GdiObject bandBrush(CreateSolidBrush(kBandColour));
    FillRectOf(dc, layout.leftBand, HBRUSH(bandBrush.Get()));
    if (box.icon) DrawIcon(dc, kBoxIconLeft, kBoxIconTop, box.icon);
}

LRESULT CALLBACK BoxProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_NCCREATE) {
        const auto* create = reinterpret_cast<const CREATESTRUCTA*>(lParam);
        // The Box pointer travels as the last argument of CreateTextWindow into lpCreateParams and
        // is stored before any other message here needs it.
        SetWindowLongPtrA(window, GWLP_USERDATA, LONG_PTR(create->lpCreateParams));
    }
    const UINT autoPlay = CancelAutoPlayMessage();
    // The message CancelAutoPlayMessage names is answered with 1 before anything else, for any
    // box.
    if (autoPlay != 0 && message == autoPlay) return 1;
    Box* box = BoxOf(window);
    // Messages before WM_NCCREATE, such as WM_GETMINMAXINFO, and after WM_NCDESTROY take the
    // default path.
    if (!box) return DefaultWindowProc(window, message, wParam, lParam);

    switch (message) {
    case WM_CREATE:
        box->window = window;
        // A timeout of 0 or less sets no timer, so the box waits for the user.
        if (box->timeoutMs > 0) SetTimer(window, kTimeoutTimer, UINT(box->timeoutMs), nullptr);
        return 0;
    case WM_TIMER:
        if (wParam != kTimeoutTimer) break;
        // On timeout the first button is chosen, whatever the default button is; with no buttons
        // the box closes with result 0.
        if (box->buttons.empty())
            SendMessageA(window, WM_CLOSE, 0, 0);
        else
            ChooseButton(*box, 0);
        return 0;
    case WM_COMMAND:
        if (HIWORD(wParam) == BN_CLICKED && IndexOfButton(*box, HWND(lParam)) >= 0) {
            // The result is read from the button's user data, set by CreateButtons, not from its
            // index.
            box->result = int(GetWindowLongPtrA(HWND(lParam), GWLP_USERDATA));
            SendMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        }
        break;
    case WM_NOTIFY: {
        const auto* header = reinterpret_cast<const NMHDR*>(lParam);
        if (header->hwndFrom == box->text && header->code == EN_REQUESTRESIZE) {
            // For this code the NMHDR heads a REQRESIZE, so the same lParam is read as one.
            const RECT& wanted = reinterpret_cast<const REQRESIZE*>(lParam)->rc;
            box->requested = {wanted.right - wanted.left, wanted.bottom - wanted.top};
        }
        return 0;
    }
    case WM_CTLCOLORSTATIC:
        // Only the plain label that stands in for a missing RichEdit.
        SetBkColor(HDC(wParam), GetSysColor(COLOR_WINDOW));
        // A system brush, which the caller does not delete.
        return LRESULT(GetSysColorBrush(COLOR_WINDOW));
    case WM_PAINT:
        PaintBox(*box);
        return 0;
    case WM_CLOSE:
        // Re-enabled before the box goes, so that activation returns to it.
        RestoreDisabledWindow(*box);
        KillTimer(window, kTimeoutTimer);
        DestroyWindow(window);
        return 0;
    case WM_DESTROY:
        // Only flags the end; the loop sees it once DispatchMessage returns.
        box->ended = true;
        return 0;
    case WM_NCDESTROY:
        // Cleared so that later messages do not reach the Box, which lives on RunMessageBox's
        // stack, through a stale pointer.
        SetWindowLongPtrA(window, GWLP_USERDATA, 0);
        break;
    }
    return DefaultWindowProc(window, message, wParam, lParam);
}

void CreateTextControl(Box& box) {
    const DWORD exStyle = (box.flags & kBoxRightToLeft) ? WS_EX_RTLREADING : 0;
    const bool right = (box.flags & kBoxRightAligned) != 0;
    // Created hidden at a placeholder size; PlaceBoxAndText positions and shows it.
    box.text = CreateTextWindow(exStyle, RichEditClass(), Text(),
                                WS_CHILD | ES_MULTILINE | ES_READONLY | ES_WANTRETURN |
                                    (right ? ES_RIGHT : 0),
                                86, 30, 100, 13, box.window, nullptr, nullptr);
    box.richText = box.text != nullptr;
    if (box.richText) {
        SendMessageA(box.text, EM_SETEVENTMASK, 0, ENM_REQUESTRESIZE);
        SendMessageA(box.text, EM_SETBKGNDCOLOR, 0, LPARAM(GetSysColor(COLOR_WINDOW)));
    } else {
        // Without RichEdit the question must still be readable: plain text.
        box.text = CreateTextWindow(exStyle, "STATIC", Text(),
                                    WS_CHILD | SS_NOPREFIX | (right ? SS_RIGHT : SS_LEFT), 86, 30,
                                    100, 13, box.window, nullptr, nullptr);
    }
    // The same font goes to whichever control was made.
    SendMessageA(box.text, WM_SETFONT, WPARAM(box.font), FALSE);
}

void SetBoldRuns(const Box& box, const BoxText& content) {
    CHARFORMATA bold{};
    bold.cbSize = sizeof bold;
    // The mask covers bold, italic, underline and strikeout while the effects hold only bold, so
    // each run turns bold and the other three are turned off.
    bold.dwMask = CFM_BOLD | CFM_ITALIC | CFM_UNDERLINE | CFM_STRIKEOUT;
    bold.dwEffects = CFE_BOLD;
    const bool wide = UsesWideCalls();
    for (const BoldRun& run : content.boldRuns) {
        CHARRANGE range{run.start, run.end};
        // Run positions count bytes of the text; a wide control counts UTF-16 units with CR LF as
        // one, so they are converted.
        if (wide)
            range = {WideRichEditPosition(content.text, run.start),
                     WideRichEditPosition(content.text, run.end)};
        SendMessageA(box.text, EM_EXSETSEL, 0, LPARAM(&range));
        SendMessageA(box.text, EM_SETCHARFORMAT, SCF_SELECTION, LPARAM(&bold));
    }
    // The selection is cleared afterwards so no text shows as selected.
    CHARRANGE none{0, 0};
    SendMessageA(box.text, EM_EXSETSEL, 0, LPARAM(&none));
}

class DcLineMeasure : public LineMeasure {
  public:
    explicit DcLineMeasure(HDC dc) : dc_(dc) {}
    int WidthOf(const Text& line) override {
        SIZE size{0, 0};
        // The wide path measures the UTF-16 form, so multibyte text gets its real width.
        if (UsesWideCalls()) {
            const WideText units(line);
            GetTextExtentPoint32W(dc_, units, WideLength(units), &size);
        } else {
            GetTextExtentPoint32A(dc_, line.data(), int(line.size()), &size);
        }
        return size.cx;
    }

  private:
    HDC dc_;
};

class RichTextProbe : public TextControlProbe {
  public:
    RichTextProbe(Box& box, int height) : box_(box), height_(height) {}
    Extent RequestedSizeAt(int width) override {
        // Resizes the control to `width`, keeping the height, and returns what the
        // EN_REQUESTRESIZE handler stored in box.requested.
        SetControlSize(box_.text, width, height_);
        // Asked for explicitly: the control reports only changes by itself.
        SendMessageA(box_.text, EM_REQUESTRESIZE, 0, 0);
        return box_.requested;
    }

  private:
    Box& box_;
    int height_;
};

void FillAndSizeText(Box& box, const BoxText& content) {
    // The text goes in before the bold runs, whose positions refer to it.
    SetWindowTextOf(box.text, content.text);
    if (box.richText) SetBoldRuns(box, content);

    Extent size;
    {
        // Measured through a DC of the text control with the box font selected; the block ends
        // both before any resizing.
        WindowDc dc(box.text);
        SelectedObject font(dc.Get(), box.font);
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc.Get(), &metrics);
        DcLineMeasure measure(dc.Get());
        const int lineHeight = BoxLineHeight(metrics.tmHeight, metrics.tmExternalLeading, fontFace);
        size = MeasureBoxText(content.text, lineHeight, measure);
    }
    // A measured width of 300 gives a 310-pixel control.
    SetControlSize(box.text, size.width + kTextPadding, size.height);
    // Only bold text needs the probe, since bold glyphs run wider than the regular font that was
    // measured.
    if (box.richText && !content.boldRuns.empty()) {
        RichTextProbe probe(box, size.height);
        SetControlSize(box.text, WidthForBoldText(size.width, size.height, probe), size.height);
    }
}

// The window size comes from the text control's current size, so FillAndSizeText must run first.
void PlaceBoxAndText(const Box& box) {
    RECT rect;
    GetWindowRect(box.text, &rect);
    const Extent control{rect.right - rect.left, rect.bottom - rect.top};
    const FrameMetrics frame{GetSystemMetrics(SM_CXFRAME), GetSystemMetrics(SM_CYFRAME),
                             GetSystemMetrics(SM_CYCAPTION)};
    const Extent size = BoxSizeFor(control, frame);
    const POINT at = CenterInWorkArea(size.width, size.height);
    // Moves the box from its 10 by 10 start at -100, -100 to the centre of the work area.
    SetWindowPos(box.window, nullptr, at.x, at.y, size.width, size.height, SWP_NOZORDER);
    ShowWindow(box.window, SW_SHOW);

    RECT client;
    GetClientRect(box.window, &client);
    // Computed from the client area after the resize, so the text sits centred beside the band.
    const BoxRect place = TextControlRect({client.right, client.bottom}, control);
    SetWindowPos(box.text, nullptr, place.left, place.top, place.width, place.height,
                 SWP_NOZORDER | SWP_NOACTIVATE);
    ShowWindow(box.text, SW_SHOW);
}

HICON LoadBoxIcon(UINT flags) {
    const int id = SystemIconId(flags);
    // An id of 0 means no system icon; the program's own icon is used instead.
    return id ? LoadIconA(nullptr, MAKEINTRESOURCEA(id)) : LoadMainIcon();
}

void CreateButtons(Box& box) {
    RECT client;
    GetClientRect(box.window, &client);
    // At most three, as ButtonsFor gives them: a bound the compiler sees
    // spares the list its length check.
    const int count = int(std::min<size_t>(box.buttons.size(), 3));
    box.buttonWindows = std::vector<HWND>(size_t(count));
    for (int i = 0; i < count; ++i) {
        const BoxRect place = ButtonRect({client.right, client.bottom}, i, count);
        const HWND button = CreateTextWindow(
            0, "BUTTON", box.buttons[i].caption, WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON,
            place.left, place.top, place.width, place.height, box.window, nullptr, nullptr);
        SendMessageA(button, WM_SETFONT, WPARAM(box.font), FALSE);
        // The result travels in the button's user data, read back by BoxProc on BN_CLICKED.
        SetWindowLongPtrA(button, GWLP_USERDATA, box.buttons[i].result);
        box.buttonWindows[i] = button;
    }
}

// Runs on every message of the loop, whatever window it is for; true when
// it consumed the message.
bool FilterKeyboard(Box& box, const MSG& message) {
    int chosen = -1;
    if (message.message == WM_KEYDOWN) {
        const int focused = IndexOfButton(box, GetFocus());
        // Focus may be outside the buttons, on the text control for instance; then the remembered
        // default is the base.
        const int current = focused >= 0 ? focused : box.focused;
        switch (message.wParam) {
        case VK_LEFT:
        case VK_UP:
            FocusButton(box, current - 1);
            // Arrows and Tab move focus but return false, so the message is still dispatched.
            return false;
        case VK_TAB:
        case VK_RIGHT:
        case VK_DOWN:
            FocusButton(box, current + 1);
            return false;
        case VK_RETURN:
            // Enter picks only a focused button; with focus elsewhere `chosen` stays -1 and
            // nothing is picked.
            chosen = focused;
            break;
        default:
            // Any other key matches a letter against each caption's accelerator; with several
            // matches the last one wins.
            chosen = ButtonForKey(unsigned(message.wParam), box.buttons);
        }
    } else if (message.message == WM_SYSCHAR) {
        // Alt with a character matches the second character of each caption, in either case.
        chosen = ButtonForSysChar(char(message.wParam), box.buttons);
    }
    if (chosen < 0) return false;
    ChooseButton(box, chosen);
    return true;
}

void RunBoxLoop(Box& box) {
    MSG message;
    // Runs until WM_DESTROY sets `ended`, or until GetMessage returns 0 or -1.
    while (!box.ended) {
        const BOOL got = GetMessageA(&message, nullptr, 0, 0);
        if (got <= 0) {
            // A quit ends the box; it belongs to the outer loop as well.
            if (got == 0) PostQuitMessage(int(message.wParam));
            return;
        }
        // Filtered before TranslateMessage, so a consumed key press produces no WM_CHAR.
        if (FilterKeyboard(box, message)) continue;
        TranslateMessage(&message);
        DispatchMessageA(&message);
    }
}

} // namespace

void SetMsgBoxFont(const Text& faceName, int points, int charset) {
    fontFace = faceName;
    // A size of 0 keeps the current one; face and charset are always taken.
    if (points != 0) fontPoints = points;
    fontCharset = charset;
}

int RunMessageBox(HWND owner, const Text& text, const Text& title, int timeoutMs, UINT flags,
                  const Text& buttons) {
    // Loaded by the first box and kept for every box after it.
    if (!richEditLibrary) richEditLibrary.Reset(LoadRichEdit());

    Box box;
    box.flags = flags;
    box.timeoutMs = timeoutMs;
    box.buttons = ButtonsFor(flags, buttons);
    box.disabledWindow = GetActiveWindow();
    // The active window stays disabled while the box is up, which makes the box modal to it.
    if (box.disabledWindow) EnableWindow(box.disabledWindow, FALSE);

    // Declared in this order so that the window goes first, then its class,
    // then the font its controls used.
    GdiObject font(CreateFaceFont(-PointsToPixels(fontPoints), FW_NORMAL, fontCharset,
                                  DEFAULT_PITCH | FF_SWISS, fontFace.c_str()));
    box.font = HFONT(font.Get());
    // Fails harmlessly when a box is shown from inside another one.
    WindowClass boxClass(RegisterDialogClass(kBoxClassName, BoxProc));
    // &box becomes lpCreateParams, which BoxProc stores on WM_NCCREATE; the window starts off
    // screen until it is sized.
    Window window(CreateTextWindow(WS_EX_TOPMOST | WS_EX_DLGMODALFRAME, kBoxClassName, title,
                                   WS_CAPTION | WS_SYSMENU | WS_VISIBLE, -100, -100, 10, 10, owner,
                                   nullptr, &box));
    if (!window) {
        // Without a window, the disabled window is re-enabled and 0 is returned.
        RestoreDisabledWindow(box);
        return 0;
    }

    // Order matters: the text control must exist before it is filled and sized, its size sets the
    // box size, and the buttons are placed from the client area that results.
    CreateTextControl(box);
    FillAndSizeText(box, ParseBoxText(text));
    PlaceBoxAndText(box);
    box.icon = LoadBoxIcon(flags);
    CreateButtons(box);
    // DefaultButtonIndex reads bits 8 to 11 of flags, wrapped to the button count: with two
    // buttons, a value of 3 picks index 1.
    FocusButton(box, DefaultButtonIndex(flags, int(box.buttons.size())));

    RunBoxLoop(box);
    // When the box ended, its window is already destroyed and the holder only gives up the handle;
    // after a quit or an error the box is still up, so the disabled window is re-enabled and the
    // box destroyed.
    if (box.ended) {
        window.Release();
    } else {
        RestoreDisabledWindow(box);
        window.Reset();
    }
    return box.result;
}

} // namespace zelkor
