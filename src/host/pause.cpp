// The pause request, shared by the keyboard, the window and the retrace that honours it.
#include "host/pause.h"

#include <atomic>

namespace host {

namespace {

std::atomic<bool> requested{false};

}  // namespace

void toggle_pause() {
    requested = !requested.load();
}

bool pause_requested() {
    return requested.load();
}

void cancel_pause() {
    requested = false;
}

}  // namespace host
