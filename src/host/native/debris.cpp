// The table of temporary files and process groups a signal handler removes: fixed slots of
// plain bytes, so that a handler reads them without allocating or locking.
#include "host/native/debris.h"

#include <limits.h>
#include <signal.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>

namespace host {

namespace {

// A run has at most a handful of files in the making at once (the capture, the soundtrack, the
// scene log, one frame); the rest is room.
constexpr int kFiles = 16;
constexpr int kGroups = 4;

struct FileSlot {
    std::atomic<bool> taken{false};  // by an owner
    std::atomic<bool> ready{false};  // its path whole, for a handler to remove
    char path[PATH_MAX];
};
FileSlot files[kFiles];
std::atomic<pid_t> groups[kGroups];

}  // namespace

int remember_temporary(const std::string& path) {
    if (path.size() >= PATH_MAX) return -1;
    for (int i = 0; i < kFiles; ++i) {
        FileSlot& slot = files[i];
        bool expected = false;
        // Taken first, filled, then shown to handlers: a handler never reads a half-written path.
        if (!slot.taken.compare_exchange_strong(expected, true)) continue;
        std::memcpy(slot.path, path.c_str(), path.size() + 1);
        slot.ready.store(true, std::memory_order_release);
        return i;
    }
    return -1;
}

void forget_temporary(int slot) {
    if (slot < 0 || slot >= kFiles) return;
    files[slot].ready.store(false);
    files[slot].taken.store(false);
}

void remember_process_group(pid_t group) {
    for (auto& g : groups) {
        pid_t expected = 0;
        if (g.compare_exchange_strong(expected, group)) return;
    }
}

void forget_process_group(pid_t group) {
    for (auto& g : groups) {
        pid_t expected = group;
        g.compare_exchange_strong(expected, 0);
    }
}

void clean_up_debris() {
    const int saved_errno = errno;
    // The encoder first, so that it writes nothing more into a file about to go.
    for (auto& g : groups) {
        const pid_t group = g.load();
        if (group > 0) kill(-group, SIGKILL);
    }
    for (FileSlot& slot : files)
        if (slot.ready.load(std::memory_order_acquire)) unlink(slot.path);
    errno = saved_errno;
}

SignalsHeld::SignalsHeld() {
    sigset_t all;
    sigfillset(&all);
    // A crash is never held back.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) sigdelset(&all, sig);
    pthread_sigmask(SIG_BLOCK, &all, &before_);
}

SignalsHeld::~SignalsHeld() {
    pthread_sigmask(SIG_SETMASK, &before_, nullptr);
}

}  // namespace host
