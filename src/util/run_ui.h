// What the leaves of a run need from the window the user sees: the
// caption, the progress bars (as a ProgressBar), a question, a notice. The orchestrator passes
// the stub window's implementation in, so leaves never include ui/.
#pragma once

#include "util/progress.h"
#include "util/text.h"

namespace zelkor {

// The face of the window's and the boxes' texts where the package or the
// agent's descriptor names none; one copy for all files.
inline constexpr char kDefaultFontFace[] = "Tahoma";
// The message box's buttons where the package or the descriptor names none.
inline constexpr char kDefaultButtonCaptions[] = "|&OK|&Cancel|&Yes|&No|&Abort|&Retry|&Ignore|";

class RunUi : public ProgressBar {
  public:
    // The label above the bars, in the package's font and character set.
    virtual void Caption(const Text& text, const Text& fontName, int fontSize, int charset) = 0;
    virtual void ShowWindow(bool visible) = 0;
    virtual void ShowActivityBar() = 0;
    // Questions and notices with a bold heading, owned by the active window.
    virtual bool AskYesNo(const Text& text, const Text& title, int charset,
                          const Text& buttons) = 0;
    virtual bool AskOkCancel(const Text& text, const Text& title, int charset,
                             const Text& buttons) = 0;
    // Empty title and captions take the defaults.
    virtual void TellError(const Text& text, const Text& title, int charset,
                           const Text& buttons) = 0;
    // Nobody is there to answer: every question takes the answer that ends
    // the run, and no box is shown.
    virtual bool Unattended() = 0;

  protected:
    // Not deleted through this interface: implementations live as long as the run.
    ~RunUi() = default;
};

} // namespace zelkor
