// The plain agent: starts its resident "X_" copy and forwards control
// switches to it.
#pragma once

namespace zelkor {

void CreateAndRun_X_Exe();
bool HandleParamOK(bool xExeWasRunning);

} // namespace zelkor
