// The run's log files: every trace line, with the local date and time,
// appended as UTF-8 text, so that an administrator reads what a run did
// without a debug viewer. Two may be open: the one "/log=FILE" names and
// the agent's own log beside it.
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
// The same for the agent's log (its place is the debug log's).
void SetAgentTraceFile(const Text& path);
// A piece of trace text; complete lines are written.
void AppendToTraceFile(const Text& piece);
// One whole line of the log's own, not traced (the agent's steps).
void WriteTraceFileLine(const Text& line);

// While one lives, the trace goes to the viewer only: what a resident
// agent says at every tick would fill its log by the day.
class TraceFileMute {
  public:
    TraceFileMute();
    ~TraceFileMute();
    TraceFileMute(const TraceFileMute&) = delete;
    TraceFileMute& operator=(const TraceFileMute&) = delete;
};

} // namespace zelkor
