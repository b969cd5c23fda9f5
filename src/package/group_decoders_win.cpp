/*
 * Runs one decoder thread per slot, created by Begin on the slot's first Start. Each thread waits
 * for its start event, decodes the job and signals done. Await blocks only while the slot is busy,
 * pumping window messages as it waits. If the events or the thread cannot be made, Start decodes
 * on the caller's thread and busy stays false, so Await returns at once. The destructor waits out
 * each job, then sets ending and wakes the thread so it returns.
 */
#include "package/group_decoders_win.h"

#include "util/window_helpers.h"

namespace zelkor {
namespace {

// LZMA decoding needs little stack: the reserve of a thread need not be
// the program's megabyte.
constexpr DWORD kDecoderStack = 65536;

} // namespace

GroupDecoders::~GroupDecoders() {
    for (Worker& worker : workers_) {
        if (!worker.thread) continue;
        // The slot index comes from the worker's position in the array.
        Await(int(&worker - workers_));
        // The events order these writes before the thread's reads.
        worker.ending = true;
        SetEvent(worker.start.Get());
        WaitForSingleObject(worker.thread.Get(), INFINITE);
    }
}

DWORD WINAPI GroupDecoders::Run(void* self) {
    Worker& worker = *static_cast<Worker*>(self);
    for (;;) {
        WaitForSingleObject(worker.start.Get(), INFINITE);
        // Ending is checked after each wake, so the destructor's SetEvent ends the loop instead of
        // decoding a stale job.
        if (worker.ending) return 0;
        DecodeGroup(*worker.job);
        SetEvent(worker.done.Get());
    }
}

bool GroupDecoders::Begin(Worker& worker) {
    if (worker.thread) return true;
    // Auto-reset: each SetEvent releases exactly one wait and then clears itself.
    worker.start.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    worker.done.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    if (!worker.start || !worker.done) return false;
    worker.thread.Reset(CreateThread(nullptr, kDecoderStack, &Run, &worker,
                                     STACK_SIZE_PARAM_IS_A_RESERVATION, nullptr));
    return bool(worker.thread);
}

void GroupDecoders::Start(int slot, GroupJob& job) {
    Worker& worker = workers_[slot];
    if (!Begin(worker)) {
        DecodeGroup(job);
        return;
    }
    // The job and the busy mark are set before the event, so the thread sees them when it wakes.
    worker.job = &job;
    worker.busy = true;
    SetEvent(worker.start.Get());
}

void GroupDecoders::Await(int slot) {
    Worker& worker = workers_[slot];
    if (!worker.busy) return;
    WaitPumpingFor(worker.done.Get());
    worker.busy = false;
}

} // namespace zelkor
