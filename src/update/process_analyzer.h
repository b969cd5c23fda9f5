// Finding a running program by its executable, its main window by scoring
// the process's top-level windows, and ending it.
#pragma once

#include <cstdint>

#include "util/text.h"

namespace zelkor {

// Full path, file name or short form equal the wanted text (or its short
// form), blanks at both ends and ASCII case ignored. An empty file name (a
// search by path only) or short form (none known) never matches.
bool ProcessMatches(const Text& wanted, const Text& wantedShort, const Text& exePath,
                    const Text& fileName, const Text& exeShortPath);

// What the window scoring asks of the platform.
class WindowFacts {
  public:
    virtual uintptr_t Owner(uintptr_t window) = 0; // 0: none
    virtual bool HasTitle(uintptr_t window) = 0;
    virtual bool IsVisible(uintptr_t window) = 0;

  protected:
    ~WindowFacts() = default;
};

// The window analyser: the top-level windows of one process and their
// scores. Windows beyond its 2001 slots are left out.
class TAnalizer {
  public:
    static constexpr int kSlots = 2001;

    explicit TAnalizer(uint32_t process) : processId(process) {}
    // False when the window is not recorded (no slot left).
    bool Add(uintptr_t window);
    // A window scores 4 for each recorded window whose root owner it is,
    // 2 for a title and 1 when visible.
    void Score(WindowFacts& facts);
    // The first window with the highest score; 0 when every score is 0.
    uintptr_t MainWindow() const;

    uintptr_t windows[kSlots] = {};
    uint16_t scores[kSlots] = {};
    int32_t count = 0;
    uint32_t processId;
};

// Windows layer.
enum class ProcessEnumeration { Automatic, Psapi, ToolHelp };
// Automatic: PSAPI on the NT family, ToolHelp on the others.
uint32_t FindProcessId(const Text& program, bool byPathOnly,
                       ProcessEnumeration method = ProcessEnumeration::Automatic);
bool IsProgramRunning(const Text& program);
// A window handle, null when there is none.
void* FindMainWindow(const Text& program, bool byPathOnly);
bool PostProcessMessage(const Text& program, bool byPathOnly, uint32_t message, uint32_t wParam,
                        uint32_t lParam);
bool CloseProgram(const Text& program, bool byPathOnly);
bool QuitProgram(const Text& program, bool byPathOnly);
bool TerminateProgram(const Text& program, bool byPathOnly);
// Returns when the program no longer runs, when a positive time limit has
// passed or when a quit waits; messages are dispatched meanwhile.
void WaitForProgramEnd(const Text& program, int32_t timeoutMs);

} // namespace zelkor
