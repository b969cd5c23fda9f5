// The folders the platform names: the program's own, Windows, the system
// folder and the temporary folder (Windows layer). Each is empty when the
// platform cannot say; `trailing` asks for a closing backslash.
#pragma once

#include "util/text.h"

namespace zelkor {

Text ProgramDir(bool trailing);
Text WindowsDir(bool trailing);
Text SystemDir(bool trailing);
Text TempDir(bool trailing);

} // namespace zelkor
