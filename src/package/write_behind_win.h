// The extraction's file work on a thread of its own: files are created,
// written, stamped and closed in order while the extraction inflates the
// next blocks. Under Wine creating and closing a file costs as much as
// inflating it.
#pragma once

#include <windows.h>

#include <cstdint>

#include "package/extract_host.h"
#include "util/text.h"
#include "util/win_handles.h"

namespace zelkor {

class WriteBehind {
  public:
    WriteBehind();
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Queues a write: `create` makes a new file (never one that exists) and
    // holds it; otherwise the data goes to the held file, `path` naming it.
    // Waits while the queue is full.
    void Queue(const Text& path, const Text& data, uint32_t dosDate, bool create);
    // Waits until every queued write is done and the held file is closed.
    void Drain();
    // The writes that failed so far; read only after Drain.
    const LateWriteFailures& Failures() const { return failures_; }

  private:
    struct Job {
        Text path;
        Text data;
        uint32_t dosDate = 0;
        bool create = false;
    };
    // Single producer, single consumer: jobs [done_, queued_) wait. At most
    // this many, of about this many bytes: memory stays flat.
    static constexpr uint32_t kSlots = 16;
    static constexpr size_t kMostWaiting = 2 * 1048576;
    static constexpr size_t kKeptBuffer = 32768;

    static DWORD WINAPI Run(void* self);
    void WaitForRoom(size_t bytes);
    void Work();
    void Do(const Job& job);
    void Failed(const Job& job);
    void CloseHeld();

    Job jobs_[kSlots];
    uint32_t queued_ = 0;
    uint32_t done_ = 0;
    // Counted modulo 2^32: only their difference counts.
    uint32_t bytesQueued_ = 0;
    uint32_t bytesDone_ = 0;
    bool ending_ = false;
    KernelHandle thread_;
    // Auto-reset, one waiter each: a job was queued (or the end asked for);
    // a job was done. A Sleep(1) poll lasts a whole timer tick (15.6 ms) on
    // many Windows machines.
    KernelHandle queuedEvent_;
    KernelHandle doneEvent_;

    // The worker's own until Drain has waited for it.
    FileHandle held_;
    uint32_t heldStamp_ = 0;
    bool heldFailed_ = false;
    LateWriteFailures failures_;
};

} // namespace zelkor
