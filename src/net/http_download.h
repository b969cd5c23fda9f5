// The chunked HTTP download, into a file (resumable through a partial file
// that outlives the process) or into memory.
#pragma once

#include "util/progress.h"
#include "util/text.h"

struct HWND__;

namespace zelkor {

// Shows `window` (when given) once the server has announced the size.
// With a target path the bytes collect in the partial file, which replaces
// the target once it holds the announced size; with an empty target they
// go to `content`. An empty `error` means success; a transfer that ended
// early leaves no error text, only the partial file. `bar` may be null.
// The caller clears the abort flag before.
void HTTP_DownloadFile_Incremental(HWND__* window, const Text& url, const Text& target,
                                   Text& content, ProgressBar* bar, Text& error);
// Removes every partial file of the target and never the target itself:
// a failed download never costs the file that stood there.
void DeleteStalePartialFiles(const Text& target);

} // namespace zelkor
