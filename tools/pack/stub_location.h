// Where `build` finds the stub when no --stub is given: beside the running
// zelkor-pack, installed or in the build tree.
#pragma once

#include <string>
#include <vector>

namespace zelkor {

// In order: the installed data folder (bin/../share/zelkor/Stub.exe), the
// build tree's product (build/win/Stub.exe beside build/zelkor-pack), and
// the program's own folder (zelkor-pack.exe beside Stub.exe).
std::vector<std::string> StubCandidates(const std::string& programPath);

// The first candidate that exists; false with the places looked at.
bool FindDefaultStub(std::string* path, std::string* error);

} // namespace zelkor
