/*
 * Tests the modal message box and the small window helpers by driving each box from a second
 * thread. A BoxDriver is built on the test thread just before the box call. Its thread polls that
 * test thread's windows for the box class and records title, text, bold per character, buttons,
 * focus, layout and owner state into a Seen. It then posts the scripted Steps. When the box call
 * returns, Finish marks the call done and joins the driver, so Seen is read only after the driver
 * thread has ended.
 */
#include <gtest/gtest.h>

#include <windows.h>
#include <richedit.h>

#include <atomic>
#include <cstdlib>
#include <vector>

#include "ui/message_box.h"
#include "util/window_helpers.h"
#include "util/win_handles.h"

namespace zelkor {
namespace {

// Time a driver gives the box to close after its steps before closing it itself; the Escape case
// cuts this to one second because that box is expected to stay open.
constexpr DWORD kPatienceMs = 10000;
// The first box of a run loads the rich edit library and fonts, which takes
// long on a busy machine; a driver that gave up would leave the box open.
constexpr DWORD kBoxAppearsMs = 60000;

// One step a driving thread takes once the box is up: a message posted to
// the box's thread, or a click on the button with that caption.
struct Step {
    // Ignored when press is set, because TakeSteps picks a click whenever press is not empty.
    UINT message;
    WPARAM wParam;
    // Caption matched exactly by FindWindowExA, accelerator ampersand included, such as "&OK";
    // empty means the message is posted instead.
    Text press;
};

Step Key(WPARAM key) {
    return {WM_KEYDOWN, key, ""};
}
Step AltKey(char ch) {
    // WM_SYSCHAR carries the character itself, so its case reaches the box as sent; the Yes/No
    // test sends lowercase 'y' and 'n'.
    return {WM_SYSCHAR, WPARAM(ch), ""};
}
Step Press(const Text& caption) {
    return {0, 0, caption};
}
// Posted to the box window itself, whereas a Press posts BM_CLICK to one button.
Step CloseBox() {
    return {WM_CLOSE, 0, ""};
}

// What the driving thread saw of the box.
struct Seen {
    bool found = false;
    // True only when the box outlived the driver's patience and Drive posted WM_CLOSE itself; most
    // tests expect false, which shows their own steps closed the box.
    bool closedByDriver = false;
    Text title;
    Text text;
    // 'B' for each bold character, '.' for the others; line breaks, whose
    // format nobody sees, are '-'.
    Text bold;
    int lineCount = 0;
    std::vector<Text> buttons;
    std::vector<RECT> buttonRects; // client coordinates
    // Index into buttons of the child that had keyboard focus on the box thread when recorded;
    // stays -1 if focus was on none of the buttons.
    int focusedButton = -1;
    RECT window{};
    RECT client{};
    RECT textRect{}; // client coordinates
    LONG textStyle = 0;
    LONG textExStyle = 0;
    WORD alignment = 0;
    // Read together with ownerEnabled while the box is up, so ownerEnabled shows the owner's state
    // during the box, not after it.
    HWND owner = nullptr;
    bool ownerEnabled = true;
    // Reply of the box to askMessage; stays -1 when the driver was given no message to ask.
    LRESULT autoPlayAnswer = -1;
};

Text ClassOf(HWND window) {
    char name[64];
    // GetClassNameA returns 0 on failure, which becomes an empty text instead of a negative size.
    const int length = GetClassNameA(window, name, sizeof name);
    return Text(name, length > 0 ? size_t(length) : 0);
}

RECT ClientRectOf(HWND child, HWND parent) {
    RECT rect;
    GetWindowRect(child, &rect);
    // Treats the RECT as its two corner POINTs and maps both from screen coordinates into the
    // parent's client coordinates.
    MapWindowPoints(nullptr, parent, reinterpret_cast<POINT*>(&rect), 2);
    return rect;
}

// Finds the box from another thread, records what it shows, then takes the
// steps; closes the box itself when it is still up long after them, so that
// a failing test ends instead of hanging.
class BoxDriver {
  public:
    // Must be built on the thread that then shows the box: boxThread_ is the constructing thread,
    // and FindOwnBox searches only that thread's windows. The thread starts in the body, after
    // every member is initialised, because Drive reads steps_ and the other fields.
    explicit BoxDriver(std::vector<Step> steps, UINT askMessage = 0, DWORD patienceMs = kPatienceMs)
        : steps_(std::move(steps)), askMessage_(askMessage), patienceMs_(patienceMs),
          boxThread_(GetCurrentThreadId()) {
        thread_.Reset(CreateThread(nullptr, 0, &BoxDriver::Main, this, 0, nullptr));
    }
    ~BoxDriver() { Finish(); }
    // May be called more than once: the first call joins and releases the thread, and later calls
    // find thread_ empty and return the same Seen. The destructor calls it too, so an early return
    // from a test still joins before seen_ and steps_ are destroyed.
    const Seen& Finish() {
        // The box call has returned: no box is coming any more. The driver's
        // waits are all bounded, and it uses this object.
        boxCallReturned_ = true;
        if (thread_) WaitForSingleObject(thread_.Get(), INFINITE);
        thread_.Reset();
        return seen_;
    }

  private:
    static DWORD WINAPI Main(void* self) {
        static_cast<BoxDriver*>(self)->Drive();
        return 0;
    }

    // Only the box of the thread under test counts: a box that another
    // program left open on the same desktop must not take the steps.
    static BOOL CALLBACK MatchBox(HWND window, LPARAM found) {
        // Returning FALSE stops the enumeration at the first ZMsgBox window, and its handle goes
        // into the HWND that found points to.
        if (ClassOf(window) != "ZMsgBox") return TRUE;
        *reinterpret_cast<HWND*>(found) = window;
        return FALSE;
    }
    HWND FindOwnBox() const {
        HWND box = nullptr;
        // EnumThreadWindows visits only top-level windows of boxThread_, so box stays null until
        // the box exists on that thread.
        EnumThreadWindows(boxThread_, &BoxDriver::MatchBox, LPARAM(&box));
        return box;
    }

    HWND WaitForBox() {
        const DWORD start = GetTickCount();
        // Ends early once Finish sets boxCallReturned_, for instance when the call returned
        // without a box. Unsigned tick subtraction keeps the elapsed time right across a
        // GetTickCount wrap.
        while (!boxCallReturned_ && GetTickCount() - start < kBoxAppearsMs) {
            HWND box = FindOwnBox();
            // Buttons come last; the answer to WM_NULL means the loop runs.
            DWORD_PTR ignored;
            if (box && FindWindowExA(box, nullptr, "Button", nullptr) &&
                SendMessageTimeoutA(box, WM_NULL, 0, 0, SMTO_NORMAL, 1000, &ignored))
                return box;
            Sleep(20);
        }
        return nullptr;
    }

    void Record(HWND box) {
        seen_.found = true;
        char title[256];
        // GetWindowTextA returns the copied length, or 0 on failure, so the title is cut to what
        // the 256-byte buffer holds.
        seen_.title = Text(title, size_t(GetWindowTextA(box, title, sizeof title)));
        GetWindowRect(box, &seen_.window);
        GetClientRect(box, &seen_.client);
        seen_.owner = GetWindow(box, GW_OWNER);
        // A box without an owner counts as leaving its owner enabled, so ownerEnabled means
        // something only when owner is set.
        seen_.ownerEnabled = seen_.owner ? IsWindowEnabled(seen_.owner) != FALSE : true;
        GUITHREADINFO info{};
        info.cbSize = sizeof info;
        // Focus belongs to the box's thread, so it is read through GetGUIThreadInfo rather than
        // GetFocus on the driver thread.
        GetGUIThreadInfo(GetWindowThreadProcessId(box, nullptr), &info);
        // Walks the direct children in Z order; each child that is not a Button is taken as the
        // text control, so if there are several, the last one's values remain.
        for (HWND child = GetWindow(box, GW_CHILD); child; child = GetWindow(child, GW_HWNDNEXT)) {
            if (ClassOf(child) == "Button") {
                char caption[64];
                seen_.buttons.emplace_back(caption,
                                           size_t(GetWindowTextA(child, caption, sizeof caption)));
                seen_.buttonRects.push_back(ClientRectOf(child, box));
                if (child == info.hwndFocus) seen_.focusedButton = int(seen_.buttons.size()) - 1;
            } else {
                RecordText(child, box);
            }
        }
        // Sent synchronously, so the answer comes from the box's window procedure while the box is
        // still up.
        if (askMessage_) seen_.autoPlayAnswer = SendMessageA(box, askMessage_, 0, 0);
    }

    void RecordText(HWND control, HWND box) {
        seen_.textRect = ClientRectOf(control, box);
        seen_.textStyle = GetWindowLongA(control, GWL_STYLE);
        seen_.textExStyle = GetWindowLongA(control, GWL_EXSTYLE);
        // The buffer leaves room for the terminator, and the text is cut to the length WM_GETTEXT
        // actually returns, since WM_GETTEXTLENGTH may report more.
        std::vector<char> text(size_t(SendMessageA(control, WM_GETTEXTLENGTH, 0, 0)) + 1);
        const LRESULT length =
            SendMessageA(control, WM_GETTEXT, WPARAM(text.size()), LPARAM(text.data()));
        seen_.text.assign(text.data(), size_t(length));
        seen_.lineCount = int(SendMessageA(control, EM_GETLINECOUNT, 0, 0));
        // Selects one character at a time and reads its format; for "ab\r\n" with only a bold,
        // bold becomes "B.--".
        for (LONG i = 0; i < LONG(seen_.text.size()); ++i) {
            CHARRANGE range{i, i + 1};
            SendMessageA(control, EM_EXSETSEL, 0, LPARAM(&range));
            CHARFORMATA format{};
            format.cbSize = sizeof format;
            SendMessageA(control, EM_GETCHARFORMAT, SCF_SELECTION, LPARAM(&format));
            const char ch = seen_.text[size_t(i)];
            seen_.bold += (ch == '\r' || ch == '\n')      ? '-'
                          : (format.dwEffects & CFE_BOLD) ? 'B'
                                                          : '.';
        }
        // Collapses the selection moved by the loop to the start, so EM_GETPARAFORMAT reports the
        // first paragraph rather than the last character's.
        CHARRANGE start{0, 0};
        SendMessageA(control, EM_EXSETSEL, 0, LPARAM(&start));
        PARAFORMAT paragraph{};
        paragraph.cbSize = sizeof paragraph;
        SendMessageA(control, EM_GETPARAFORMAT, 0, LPARAM(&paragraph));
        seen_.alignment = paragraph.wAlignment;
    }

    // Every step is posted without waiting, so the steps queue on the box thread in order. A click
    // whose caption matches no button is dropped, and the box then stays up until the patience
    // runs out.
    void TakeSteps(HWND box) {
        for (const Step& step : steps_) {
            if (!step.press.empty()) {
                HWND button = FindWindowExA(box, nullptr, "Button", step.press.c_str());
                if (button) PostMessageA(button, BM_CLICK, 0, 0);
            } else {
                PostMessageA(box, step.message, step.wParam, 0);
            }
        }
    }

    // If no box appears, found stays false and no step is taken; otherwise the record comes before
    // any step, so it shows the box as first displayed.
    void Drive() {
        HWND box = WaitForBox();
        if (!box) return;
        Record(box);
        TakeSteps(box);
        const DWORD start = GetTickCount();
        // Polls until the box window is destroyed, but never longer than patienceMs_, whatever the
        // steps did.
        while (IsWindow(box) && GetTickCount() - start < patienceMs_)
            Sleep(20);
        if (IsWindow(box)) {
            seen_.closedByDriver = true;
            PostMessageA(box, WM_CLOSE, 0, 0);
        }
    }

    std::vector<Step> steps_;
    UINT askMessage_;
    DWORD patienceMs_;
    DWORD boxThread_;
    // Written by the test thread in Finish and read by the driver thread in WaitForBox, hence
    // atomic.
    std::atomic<bool> boxCallReturned_{false};
    // Written only by the driver thread; the test thread reads it after Finish has joined that
    // thread.
    Seen seen_;
    KernelHandle thread_;
};

int Width(const RECT& rect) {
    return rect.right - rect.left;
}
int Height(const RECT& rect) {
    return rect.bottom - rect.top;
}

// The box's font, as the box makes it by default.
struct BoxFontMeasure {
    // The negative height asks for a character height in pixels, from 8 points at the screen's
    // resolution. selected is declared after font and dc, so it is built last and destroyed before
    // them.
    BoxFontMeasure()
        : font(CreateFontA(-PointsToPixels(8), 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE,
                           DEFAULT_CHARSET, OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS,
                           DEFAULT_QUALITY, DEFAULT_PITCH | FF_SWISS, "Tahoma")),
          dc(nullptr), selected(dc.Get(), font.Get()) {}
    int WidthOf(const Text& line) {
        SIZE size{};
        GetTextExtentPoint32A(dc.Get(), line.data(), int(line.size()), &size);
        return size.cx;
    }
    int LineHeight() {
        TEXTMETRICA metrics{};
        GetTextMetricsA(dc.Get(), &metrics);
        // Height of one line including external leading; the wrap test multiplies it by three
        // lines.
        return metrics.tmHeight + metrics.tmExternalLeading;
    }
    GdiObject font;
    WindowDc dc;
    SelectedObject selected;
};

TEST(MessageBoxWin, ErrorBoxWithoutOwnerShowsABoldHeading) {
    BoxDriver driver({Press("&OK")});
    ShowErrorBox(kOwnerWithHeading, "Disk full", "Error", 0, "");
    const Seen& seen = driver.Finish();
    ASSERT_TRUE(seen.found);
    EXPECT_FALSE(seen.closedByDriver);
    EXPECT_EQ(seen.title, "Error");
    EXPECT_EQ(seen.text, "ERROR\r\n\r\nDisk full\r\n");
    // For "ERROR\r\n\r\nDisk full\r\n": five B for the heading, four - for the two breaks, nine .
    // for "Disk full" and two - for the final break.
    EXPECT_EQ(seen.bold, "BBBBB----.........--");
    EXPECT_EQ(seen.buttons, std::vector<Text>{"&OK"});
    EXPECT_EQ(seen.focusedButton, 0);

    // The same box answers 1; Enter chooses the focused default button.
    BoxDriver enter({Key(VK_RETURN)});
    EXPECT_EQ(ShowMessageBox(kOwnerWithHeading, "Disk full", "Error", 0, MB_ICONSTOP | MB_OK, 0,
                             kDefaultButtonCaptions),
              IDOK);
    EXPECT_TRUE(enter.Finish().found);
    EXPECT_FALSE(enter.Finish().closedByDriver);
}

TEST(MessageBoxWin, YesNoQuestionAnswersByLetterAltLetterAndClose) {
    struct Case {
        const char* name;
        Step step;
        bool expected;
    };
    const Case cases[] = {
        {"Y", Key('Y'), true},
        {"N", Key('N'), false},
        {"Alt+y", AltKey('y'), true},
        {"Alt+n", AltKey('n'), false},
        {"close", CloseBox(), false},
        {"click Yes", Press("&Yes"), true},
        // Escape has no effect: the driver has to close the box itself.
        {"Escape", Key(VK_ESCAPE), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // Only the Escape case expects the box to outlive its step, so only its driver waits one
        // second instead of the full patience before closing the box.
        const bool staysOpen = c.step.message == WM_KEYDOWN && c.step.wParam == VK_ESCAPE;
        BoxDriver driver({c.step}, 0, staysOpen ? 1000 : kPatienceMs);
        EXPECT_EQ(AskYesNo(kOwnerActiveWindow, "Go on?", "", 0, ""), c.expected);
        const Seen& seen = driver.Finish();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ(seen.closedByDriver, staysOpen);
        EXPECT_EQ(seen.title, "Confirm");
        EXPECT_EQ(seen.text, "Go on?");
        EXPECT_EQ(seen.bold, "......");
        EXPECT_EQ(seen.buttons, (std::vector<Text>{"&Yes", "&No"}));
    }
    // A box closed by WM_CLOSE makes ShowMessageBox return 0, which AskYesNo in the loop above
    // reports as false.
    BoxDriver close({CloseBox()});
    EXPECT_EQ(ShowMessageBox(kOwnerActiveWindow, "x", "t", 0, MB_YESNO, 0, kDefaultButtonCaptions),
              0);
    const Seen& closed = close.Finish();
    EXPECT_TRUE(closed.found);
    EXPECT_FALSE(closed.closedByDriver);
}

TEST(MessageBoxWin, FocusWrapsAroundTheButtons) {
    struct Case {
        UINT flags;
        WPARAM key;
        int expected;
    };
    const Case cases[] = {
        // Default Cancel (the last); Tab moves to Yes.
        {MB_YESNOCANCEL | MB_DEFBUTTON3, VK_TAB, IDYES},
        // Default Yes (the first); Left moves to Cancel.
        {MB_YESNOCANCEL, VK_LEFT, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, VK_RIGHT, IDCANCEL},
        {MB_YESNOCANCEL | MB_DEFBUTTON2, VK_UP, IDYES},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        // The key is posted ahead of Enter, so the answer names the button that focus landed on.
        BoxDriver driver({Key(c.key), Key(VK_RETURN)});
        EXPECT_EQ(ShowMessageBox(kOwnerActiveWindow, "Which?", "t", 0, c.flags, 0,
                                 kDefaultButtonCaptions),
                  c.expected);
        const Seen& seen = driver.Finish();
        EXPECT_TRUE(seen.found);
        EXPECT_FALSE(seen.closedByDriver);
    }
}

TEST(MessageBoxWin, TimeoutPressesTheFirstButton) {
    BoxDriver driver({});
    // No steps: the 300 ms timeout ends the box and answers with the first button, OK, well before
    // the driver's patience runs out.
    EXPECT_EQ(ShowMessageBox(kOwnerActiveWindow, "Soon gone", "Attention", 300,
                             MB_ICONEXCLAMATION | MB_OKCANCEL, 0, kDefaultButtonCaptions),
              IDOK);
    EXPECT_TRUE(driver.Finish().found);
    EXPECT_FALSE(driver.Finish().closedByDriver);

    BoxDriver attention({});
    // The title is empty here, yet the box is expected to show "Attention".
    ShowAttentionBox(kOwnerActiveWindow, "Soon gone", "", 300, 0, "");
    const Seen& seen = attention.Finish();
    EXPECT_TRUE(seen.found);
    EXPECT_FALSE(seen.closedByDriver);
    EXPECT_EQ(seen.title, "Attention");
}

bool Overlap(const RECT& a, const RECT& b) {
    // Strict comparisons, so neighbouring buttons whose edges only touch, right equal to left, do
    // not count as overlapping.
    return a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
}

// What a user sees of any box, without the layout arithmetic (the layout's
// own tests have that): centred in the work area, the text inside the client
// area, the buttons below it in one row at the right, none over another.
void ExpectSoundLayout(const Seen& seen) {
    RECT work{};
    SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0);
    // One pixel of slack for the halving: with work 1001 wide and a window 300 wide, the exact
    // offset 350.5 is truncated to 350.
    EXPECT_LE(std::abs(seen.window.left - work.left - (Width(work) - Width(seen.window)) / 2), 1);
    EXPECT_LE(std::abs(seen.window.top - work.top - (Height(work) - Height(seen.window)) / 2), 1);
    const RECT& text = seen.textRect;
    EXPECT_GE(text.left, 0);
    EXPECT_GE(text.top, 0);
    EXPECT_LE(text.right, seen.client.right);
    EXPECT_LE(text.bottom, seen.client.bottom);
    ASSERT_FALSE(seen.buttonRects.empty());
    const RECT& last = seen.buttonRects.back();
    const RECT& first = seen.buttonRects.front();
    // The gap right of the last button must be smaller than the gap left of the first, so the row
    // sits nearer the right edge.
    EXPECT_LT(seen.client.right - last.right, first.left) << "the row keeps to the right";
    for (size_t i = 0; i < seen.buttonRects.size(); ++i) {
        const RECT& button = seen.buttonRects[i];
        SCOPED_TRACE(seen.buttons[i]);
        EXPECT_GT(Width(button), 0);
        EXPECT_GT(Height(button), 0);
        // Each button starts at or below the text's bottom, and all share the first button's top,
        // so they form one row.
        EXPECT_GE(button.top, text.bottom);
        EXPECT_LE(button.right, seen.client.right);
        EXPECT_LE(button.bottom, seen.client.bottom);
        EXPECT_EQ(button.top, first.top);
        if (i > 0) {
            EXPECT_GE(button.left, seen.buttonRects[i - 1].right);
        }
        for (size_t j = 0; j < i; ++j)
            EXPECT_FALSE(Overlap(button, seen.buttonRects[j])) << seen.buttons[j];
    }
}

TEST(MessageBoxWin, ShortTextsShareTheLeastWidthAndASoundLayout) {
    // Window rectangles of the two boxes; only their widths are compared.
    RECT widths[2]{};
    const char* const texts[] = {"S", "Short"};
    for (int i = 0; i < 2; ++i) {
        SCOPED_TRACE(texts[i]);
        BoxDriver driver({Press("&OK")});
        ShowMessageBox(kOwnerActiveWindow, texts[i], "t", 0, MB_OKCANCEL, 0,
                       kDefaultButtonCaptions);
        const Seen& seen = driver.Finish();
        ASSERT_TRUE(seen.found);
        EXPECT_FALSE(seen.closedByDriver);
        ASSERT_EQ(seen.buttons, (std::vector<Text>{"&OK", "&Cancel"}));
        ExpectSoundLayout(seen);
        widths[i] = seen.window;
    }
    // The least width is a floor: a longer short text does not widen the box.
    EXPECT_EQ(Width(widths[0]), Width(widths[1]));
}

TEST(MessageBoxWin, LongLineWrapsAtSixHundredPixels) {
    BoxFontMeasure measure;
    Text line;
    // Builds repeated words measuring between 1500 and 1800 pixels in the box font, so the text
    // wraps into the three lines the height check assumes.
    while (measure.WidthOf(line) < 1500)
        line += "word ";
    ASSERT_LT(measure.WidthOf(line), 1800);
    BoxDriver driver({Key(VK_RETURN)});
    ShowMessageBox(kOwnerActiveWindow, line, "t", 0, MB_OK, 0, kDefaultButtonCaptions);
    const Seen& seen = driver.Finish();
    ASSERT_TRUE(seen.found);
    ExpectSoundLayout(seen);
    EXPECT_EQ(Width(seen.textRect), 610);
    const int height = 3 * measure.LineHeight();
    // For a line height of 12 the three lines measure 36 and the margin is 45; at 13 they measure
    // 39 and the margin is 32.
    const int verticalMargin = height < 39 ? 45 : 32;
    EXPECT_EQ(Width(seen.window), 610 + 54 + 2 * 32 + 2 * GetSystemMetrics(SM_CXFRAME));
    EXPECT_EQ(Height(seen.window), height + 36 + 2 * verticalMargin +
                                       2 * GetSystemMetrics(SM_CYFRAME) +
                                       GetSystemMetrics(SM_CYCAPTION));
}

TEST(MessageBoxWin, BoldTextGetsTheWidthItNeeds) {
    BoxDriver driver({Key(VK_RETURN)});
    // Tags match whatever their case, so <b> may close with </B> and the other way round; they are
    // removed from the text and only mark characters bold.
    ShowMessageBox(kOwnerActiveWindow, "a<b>b</B>c <B>bold words are wider than plain ones</b>",
                   "t", 0, MB_OK, 0, kDefaultButtonCaptions);
    const Seen& seen = driver.Finish();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.text, "abc bold words are wider than plain ones");
    // a, b, c and the space give ".B..", then all 36 characters of the second span are bold; one
    // line shows the box widened instead of wrapping.
    EXPECT_EQ(seen.bold, ".B.." + Text(36, 'B'));
    EXPECT_EQ(seen.lineCount, 1);
}

TEST(MessageBoxWin, HebrewAndArabicTextIsRightAlignedAndReadsRightToLeft) {
    struct Case {
        int charset;
        bool rightToLeft;
    };
    // Each value goes in as the box's charset argument; only the first two are expected to bring
    // right-to-left reading and right alignment.
    const Case cases[] = {{177, true}, {178, true}, {0, false}, {186, false}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.charset);
        BoxDriver driver({Key(VK_RETURN)});
        ShowMessageBox(kOwnerActiveWindow, "shalom", "t", 0, MB_OK, c.charset,
                       kDefaultButtonCaptions);
        const Seen& seen = driver.Finish();
        ASSERT_TRUE(seen.found);
        EXPECT_EQ((seen.textStyle & ES_RIGHT) != 0, c.rightToLeft);
        EXPECT_EQ((seen.textExStyle & WS_EX_RTLREADING) != 0, c.rightToLeft);
        EXPECT_EQ(seen.alignment, c.rightToLeft ? PFA_RIGHT : PFA_LEFT);
    }
}

// Default handling only, enough for a window that can be shown, activated and disabled by the box.
LRESULT CALLBACK PlainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

TEST(MessageBoxWin, ActiveWindowOwnsTheBoxAndIsDisabledMeanwhile) {
    WNDCLASSA plain{};
    plain.lpfnWndProc = PlainProc;
    plain.hInstance = GetModuleHandleA(nullptr);
    plain.lpszClassName = "ZelkorTestOwner";
    WindowClass ownerClass(RegisterClassA(&plain));
    Window owner(CreateWindowExA(0, "ZelkorTestOwner", "owner", WS_OVERLAPPEDWINDOW | WS_VISIBLE, 0,
                                 0, 200, 100, nullptr, nullptr, plain.hInstance, nullptr));
    ASSERT_TRUE(owner);
    SetActiveWindow(owner.Get());
    ASSERT_EQ(GetActiveWindow(), owner.Get());

    // Enabled only around the box call; the driver asks the box with CancelAutoPlayMessage while
    // it is up and expects 1.
    SetCancelAutoPlay(true);
    BoxDriver driver({Press("&OK")}, CancelAutoPlayMessage());
    ShowMessageBox(kOwnerActiveWindow, "Owned", "t", 0, MB_OK, 0, kDefaultButtonCaptions);
    SetCancelAutoPlay(false);
    const Seen& seen = driver.Finish();
    ASSERT_TRUE(seen.found);
    EXPECT_EQ(seen.owner, owner.Get());
    EXPECT_FALSE(seen.ownerEnabled);
    EXPECT_EQ(seen.autoPlayAnswer, 1);
    // Once the box has returned, its owner is expected to be enabled and active again.
    EXPECT_TRUE(IsWindowEnabled(owner.Get()));
    EXPECT_EQ(GetActiveWindow(), owner.Get());
}

TEST(WindowHelpersWin, PumpingDispatchesAndKeepsTheQuitForTheOuterLoop) {
    // Leaves a quit with exit code 7 in this thread's queue; PumpMessages must not consume it, so
    // PeekMessageA still finds it afterwards.
    PostQuitMessage(7);
    PumpMessages(0);
    MSG message;
    ASSERT_TRUE(PeekMessageA(&message, nullptr, WM_QUIT, WM_QUIT, PM_REMOVE));
    EXPECT_EQ(message.wParam, 7u);

    const DWORD start = GetTickCount();
    // WaitPumping must not return before the 60 ms it was asked to wait.
    WaitPumping(60, 0);
    EXPECT_GE(GetTickCount() - start, 60u);
}

TEST(WindowHelpersWin, SmallHelpersReadThePlatform) {
    RECT work;
    ASSERT_TRUE(SystemParametersInfoA(SPI_GETWORKAREA, 0, &work, 0));
    const POINT at = CenterInWorkArea(100, 50);
    EXPECT_EQ(at.x, work.left + (work.right - work.left - 100) / 2);
    EXPECT_EQ(at.y, work.top + (work.bottom - work.top - 50) / 2);

    WindowDc screen(nullptr);
    // 72 points make one inch, so the result must equal the screen's vertical pixels per inch.
    EXPECT_EQ(PointsToPixels(72), GetDeviceCaps(screen.Get(), LOGPIXELSY));

    // A null window gives an empty text.
    EXPECT_EQ(GetWindowTextOf(nullptr), "");
    WNDCLASSA plain{};
    plain.lpfnWndProc = PlainProc;
    plain.hInstance = GetModuleHandleA(nullptr);
    plain.lpszClassName = "ZelkorTestTitle";
    WindowClass titleClass(RegisterClassA(&plain));
    // A title of 2000 characters; GetWindowTextOf is expected to return only its first 1023.
    Window window(CreateWindowExA(0, "ZelkorTestTitle", Text(2000, 'x').c_str(), WS_OVERLAPPED, 0,
                                  0, 10, 10, nullptr, nullptr, plain.hInstance, nullptr));
    ASSERT_TRUE(window);
    EXPECT_EQ(GetWindowTextOf(window.Get()), Text(1023, 'x'));
}

} // namespace
} // namespace zelkor
