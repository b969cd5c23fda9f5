// The threads that decode solid groups while the extraction's thread writes
// the group before: one per slot, made when the first group comes, so that
// a package without groups starts none.
#pragma once

#include <windows.h>

#include "package/solid_group.h"
#include "util/win_handles.h"

namespace zelkor {

class GroupDecoders {
  public:
    GroupDecoders() = default;
    // Lets each thread finish its job, then ends it.
    ~GroupDecoders();
    GroupDecoders(const GroupDecoders&) = delete;
    GroupDecoders& operator=(const GroupDecoders&) = delete;

    // Decodes the job on the slot's thread (at once where none can start).
    void Start(int slot, GroupJob& job);
    // Waits for the slot's job, dispatching the window's messages.
    void Await(int slot);

  private:
    struct Worker {
        KernelHandle thread;
        KernelHandle start; // auto-reset: a job (or the end) is there
        KernelHandle done;  // auto-reset: the job is decoded
        GroupJob* job = nullptr;
        bool busy = false;
        bool ending = false;
    };
    static DWORD WINAPI Run(void* worker);
    static bool Begin(Worker& worker);

    Worker workers_[kDecodeSlots];
};

} // namespace zelkor
