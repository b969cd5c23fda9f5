// The platform's optional libraries, from its system folder only: a file of
// the same name beside the installer, in the current folder or on the path
// is never loaded in their place.
#pragma once

#include <windows.h>

namespace zelkor {

// First thing at start: libraries loaded by name then come from the system
// folder alone where the platform can say so, and elsewhere at least no
// longer from the current folder.
void RestrictLibrarySearch();
// The system folder's library of that file name; null when it is missing.
HMODULE LoadSystemLibrary(const char* fileName);
// The library, from the system folder, stays loaded once the function is
// found, since the caller keeps its address; null when either is missing.
void* GetProcFromLibrary(const char* library, const char* name);
// "kernel32.dll", whose newer entries are looked up by name, and
// "advapi32.dll"; defined once, since a literal would be a copy in every file.
extern const char kKernel32Name[];
extern const char kAdvapi32Name[];
// The rich edit control of the boxes and the inform page, and its class:
// RichEdit 2.0, which holds UTF-16, where the wide functions are; else 1.0.
HMODULE LoadRichEdit();
const char* RichEditClass();

} // namespace zelkor
