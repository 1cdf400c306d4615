// What is on screen, in words: the scene, the tick and the show's time, the syncs, the song's
// place and the frames shown a second, as the information overlay lists them.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "show/timeline.h"

namespace show {

struct Moment {
    int scene = kFirstScene;
    std::uint32_t tick = 0;  // the tick the frame was drawn for, since the show began
    std::uint32_t sync_count = 0;
    std::uint16_t sync_tick = 0;  // the tick of the last sync command
    int order = 0, row = 0;       // the song's order position and row
    // Frames shown in the last second of play; nullopt while paused.
    std::optional<std::uint32_t> frames_per_second;
};

// The show's time at a tick, m:ss.cc (the ticks are 17045 counts of the 1193182 Hz timer, a
// little faster than 70 a second), the hundredths cut, not rounded.
std::string show_time(std::uint32_t tick);

// The overlay's lines, e.g. "scene 5 dissolve to photo wall", "tick 2689  0:38.41",
// "sync 3, the last at tick 2689", "order 12  row 0", "70 frames/s" (or "paused").
std::vector<std::string> moment_lines(const Moment& moment);

}  // namespace show
