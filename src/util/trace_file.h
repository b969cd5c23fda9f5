// The run's log file ("/log=FILE"): every trace line, with the local date
// and time, appended as UTF-8 text, so that an administrator reads what a
// run did without a debug viewer.
#pragma once

#include "util/dates.h"
#include "util/text.h"

namespace zelkor {

// "yyyy-mm-dd hh:nn:ss.zzz ", the line without its line feed, CR LF.
Text TraceFileLine(const LocalDateTime& when, int milliseconds, const Text& line);

// Windows layer. From now on the trace's lines also go to `path` (made
// absolute here; empty: to no file). Several processes may append to one
// file: each line is one write at its end.
void SetTraceFile(const Text& path);
// A piece of trace text; complete lines are written.
void AppendToTraceFile(const Text& piece);

} // namespace zelkor
