#include "temporary_files.h"

#include <atomic>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#ifndef _WIN32
#include <unistd.h>
#endif

namespace zelkor {
namespace {

// A spanned build holds one temporary file per volume until it commits.
constexpr int kSlots = 4096;

// The one piece of process-wide state of the builder: a signal handler has
// no other way to learn what to remove. Each slot owns a copy of its path,
// so the handler only reads memory nobody frees under it.
std::atomic<char*> g_slots[kSlots];

void RemoveAndReraise(int signal) {
    for (std::atomic<char*>& slot : g_slots) {
        char* path = slot.exchange(nullptr);
#ifdef _WIN32
        // The handler runs on a thread of its own there: no signal-safety
        // limits apply.
        if (path) std::remove(path);
#else
        if (path) unlink(path);
#endif
    }
    // The default action ends the process as the signal would have.
    std::signal(signal, SIG_DFL);
    std::raise(signal);
}

} // namespace

void RemoveTemporaryFilesOnInterrupt() {
    std::signal(SIGINT, RemoveAndReraise);
    std::signal(SIGTERM, RemoveAndReraise);
#ifdef SIGHUP
    std::signal(SIGHUP, RemoveAndReraise);
#endif
}

int RememberTemporaryFile(const std::string& path) {
    for (int i = 0; i < kSlots; ++i) {
        if (g_slots[i].load() != nullptr) continue;
        char* copy = static_cast<char*>(std::malloc(path.size() + 1));
        if (!copy) return -1;
        std::memcpy(copy, path.c_str(), path.size() + 1);
        char* expected = nullptr;
        if (g_slots[i].compare_exchange_strong(expected, copy)) return i;
        std::free(copy);
    }
    return -1;
}

void ForgetTemporaryFile(int ticket) {
    if (ticket < 0 || ticket >= kSlots) return;
    std::free(g_slots[ticket].exchange(nullptr));
}

} // namespace zelkor
