#include "package/write_behind_win.h"

#include "package/path_list.h"
#include "util/error_text.h"
#include "util/file_helpers.h"
#include "util/path_calls.h"

namespace zelkor {
namespace {

// A write that reports success short of the whole (Wine on a full disk) goes
// on with the rest, so that the call that fails names the platform's reason.
bool WriteWhole(HANDLE file, const Text& data) {
    for (size_t done = 0; done < data.size();) {
        DWORD written = 0;
        if (!WriteFile(file, data.data() + done, DWORD(data.size() - done), &written, nullptr))
            return false;
        if (written == 0) {
            SetLastError(ERROR_DISK_FULL);
            return false;
        }
        done += written;
    }
    return true;
}

} // namespace

WriteBehind::WriteBehind() {
    queuedEvent_.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    doneEvent_.Reset(CreateEventA(nullptr, FALSE, FALSE, nullptr));
    // Without a thread (or its events) the writes are done as they come.
    if (queuedEvent_ && doneEvent_) thread_.Reset(CreateThread(nullptr, 0, &Run, this, 0, nullptr));
}

WriteBehind::~WriteBehind() {
    Drain();
    if (thread_) {
        __atomic_store_n(&ending_, true, __ATOMIC_RELEASE);
        SetEvent(queuedEvent_.Get());
        HANDLE thread = thread_.Get();
        MsgWaitForMultipleObjects(1, &thread, FALSE, INFINITE, 0);
    }
}

// SIZE_MAX: until no job waits.
void WriteBehind::WaitForRoom(size_t bytes) {
    for (;;) {
        const uint32_t waiting = queued_ - __atomic_load_n(&done_, __ATOMIC_ACQUIRE);
        const uint32_t waitingBytes = bytesQueued_ - __atomic_load_n(&bytesDone_, __ATOMIC_ACQUIRE);
        if (waiting == 0 ||
            (bytes != SIZE_MAX && waiting < kSlots && waitingBytes + bytes <= kMostWaiting))
            return;
        WaitForSingleObject(doneEvent_.Get(), INFINITE);
    }
}

void WriteBehind::Queue(const Text& path, const Text& data, uint32_t dosDate, bool create) {
    WaitForRoom(data.size());
    // The slot's last job is done.
    Job& job = jobs_[queued_ % kSlots];
    job.path = path;
    job.data.assign(data);
    job.dosDate = dosDate;
    job.create = create;
    if (!thread_) return Do(job);
    bytesQueued_ += uint32_t(data.size());
    __atomic_store_n(&queued_, queued_ + 1, __ATOMIC_RELEASE);
    SetEvent(queuedEvent_.Get());
}

void WriteBehind::Drain() {
    WaitForRoom(SIZE_MAX);
    // The worker is idle: what it owns may be used.
    CloseHeld();
}

DWORD WINAPI WriteBehind::Run(void* self) {
    static_cast<WriteBehind*>(self)->Work();
    return 0;
}

void WriteBehind::Work() {
    for (;;) {
        const uint32_t done = done_;
        if (done == __atomic_load_n(&queued_, __ATOMIC_ACQUIRE)) {
            if (__atomic_load_n(&ending_, __ATOMIC_ACQUIRE)) return;
            WaitForSingleObject(queuedEvent_.Get(), INFINITE);
            continue;
        }
        Job& job = jobs_[done % kSlots];
        Do(job);
        const uint32_t bytes = uint32_t(job.data.size());
        // Only small buffers are kept for the next jobs: memory stays flat.
        if (bytes > kKeptBuffer) {
            // Emptied to the string's own small buffer, which frees the
            // large one; a swap with an empty string would bring 280 bytes.
            job.data.clear();
            job.data.shrink_to_fit();
        }
        __atomic_store_n(&bytesDone_, bytesDone_ + bytes, __ATOMIC_RELEASE);
        __atomic_store_n(&done_, done + 1, __ATOMIC_RELEASE);
        SetEvent(doneEvent_.Get());
    }
}

void WriteBehind::Do(const Job& job) {
    if (job.create) {
        CloseHeld();
        held_.Reset(OpenPath(job.path, GENERIC_WRITE, 0, CREATE_NEW, FILE_ATTRIBUTE_NORMAL));
        heldFailed_ = false;
    }
    // One report per file: its later pieces are not written.
    if (heldFailed_) return;
    const bool complete = held_ && WriteWhole(held_.Get(), job.data);
    heldStamp_ = complete ? job.dosDate : 0;
    heldFailed_ = !complete;
    if (heldFailed_) Failed(job);
}

void WriteBehind::Failed(const Job& job) {
    if (failures_.count++ == 0) {
        failures_.firstError = WithoutClosingStop(SystemMessage(GetLastError()));
        failures_.firstPath = job.path;
        failures_.firstSize = job.data.size();
    }
    AddPath(failures_.paths, job.path);
}

void WriteBehind::CloseHeld() {
    if (held_ && heldStamp_ != 0) SetFileDosDate(held_.Get(), heldStamp_);
    held_.Reset();
}

} // namespace zelkor
