// What a scene draws with: the buffers, the pictures, the frame and the counters it shares with
// the frame pacing and the music.
#pragma once

#include <atomic>
#include <cstdint>

#include "core/assets.h"
#include "core/buffers.h"
#include "gfx/strips.h"
#include "gfx/types.h"

namespace show {

// Everything a scene reads or writes that is not its own. The counters are the ones the tick
// interrupt and the music change while a frame is drawn.
struct Stage {
    core::Buffers& buffers;
    const core::Assets& assets;
    gfx::ScreenBuffer& frame;  // the picture presentation shows
    gfx::Projection& projection;
    std::atomic<std::uint32_t>& sync_count;  // the music's sync commands; scene 1 resets it
    std::atomic<std::uint16_t>& sync_tick;   // the tick of the last new sync command; scenes set it
    const std::int16_t& tweak_y;             // the last scene's text distance, moved by Up and Down
    // The threads a frame's independent strips of work may be spread over; the bytes drawn are
    // the same however many.
    const gfx::Strips& strips = gfx::Strips::serial();
    // False while fast-forwarding past a scene whose pictures no later scene reads: its frames
    // run every step that moves the timeline and the counters on, and draw nothing.
    bool draws = true;
    // The angle whose turned colour map scratch_texture_a and height_map hold while the last
    // scene runs (it turns every fourth tick), or -1: that scene sets it when it starts.
    int turned_map_angle = -1;
};

}  // namespace show
