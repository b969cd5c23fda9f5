// A progress bar as the extraction and the download drive it: SetRange
// starts it anew, Step moves it one unit. The download passes its progress
// text ("<done>/<total> Bytes   ..."), the extraction none; the stub window
// shows no text.
#pragma once

#include "util/text.h"

namespace zelkor {

class ProgressBar {
  public:
    // Range 0 to `high`, at `position`: earlier steps no longer count.
    virtual void SetRange(int high, int position, const Text& text) = 0;
    virtual void Step(const Text& text) = 0;

  protected:
    ~ProgressBar() = default;
};

} // namespace zelkor
