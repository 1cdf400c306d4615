// The host's own keys while the show runs, which never reach the show: Pause, which stops the
// clock, and the keys of someone taking the show apart (the overlay, steps, jumps).
#pragma once

#include <optional>
#include <vector>

#include "platform/platform.h"

namespace host {

// Pause or P while the show runs (from the terminal or the window; thread-safe).
void toggle_pause();
bool pause_requested();
void cancel_pause();

// The key that toggles pausing: P, either case (the terminal has no Pause key of its own).
inline bool is_pause_character(unsigned char c) {
    return c == 'p' || c == 'P';
}

// What the other keys ask for.
enum class Control {
    kOverlay,        // Tab or I: the information overlay on and off
    kStepForward,    // Right: one tick on (while paused)
    kStepBack,       // Left: one tick back (while paused)
    kNextScene,      // Page Down: the next scene's first tick
    kPreviousScene,  // Page Up: the previous scene's first tick
    kFirstTick,      // Home: tick 0
};

// The control a key of the show stands for (by its BIOS scan code), if any.
std::optional<Control> control_of(const platform::Key& key);
// From the terminal, the window or the page (thread-safe). The overlay is switched here at once;
// the others wait for take_controls.
void push_control(Control control);
// The controls asked for since the last call, oldest first.
std::vector<Control> take_controls();
bool overlay_shown();

}  // namespace host
