// The host's own keys: the pause request and the controls, shared by the keyboard, the window and
// the loop that honours them.
#include "host/machine/pause.h"

#include <atomic>
#include <mutex>

namespace host {

namespace {

std::atomic<bool> requested{false};
std::atomic<bool> overlay{false};
std::mutex controls_mutex;
std::vector<Control> controls;

// A held key repeats about 30 times a second; what is not taken for this long is dropped.
constexpr std::size_t kMostWaiting = 64;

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

std::optional<Control> control_of(const platform::Key& key) {
    switch (key.scan) {
        case 0x0F:  // Tab
        case 0x17:  // I
            return Control::kOverlay;
        case 0x4D:
            return Control::kStepForward;
        case 0x4B:
            return Control::kStepBack;
        case 0x51:
            return Control::kNextScene;
        case 0x49:
            return Control::kPreviousScene;
        case 0x47:
            return Control::kFirstTick;
        default:
            return std::nullopt;
    }
}

void push_control(Control control) {
    if (control == Control::kOverlay) {
        overlay = !overlay.load();
        return;
    }
    std::lock_guard lock(controls_mutex);
    if (controls.size() < kMostWaiting) controls.push_back(control);
}

std::vector<Control> take_controls() {
    std::lock_guard lock(controls_mutex);
    std::vector<Control> taken;
    taken.swap(controls);
    return taken;
}

bool overlay_shown() {
    return overlay.load();
}

}  // namespace host
