// Pausing real-time play: the host's own key, which stops the clock at the next retrace.
#pragma once

namespace host {

// Pause or P while the show runs (from the terminal or the window; thread-safe).
void toggle_pause();
bool pause_requested();
void cancel_pause();

// The key that toggles pausing: P, either case (the terminal has no Pause key of its own).
inline bool is_pause_character(unsigned char c) {
    return c == 'p' || c == 'P';
}

}  // namespace host
