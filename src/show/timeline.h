// The state the scenes carry from frame to frame and from one scene to the next.
#pragma once

#include <array>
#include <cstdint>

namespace show {

// The four work screens of the photo wall's echo, as indices into work_screen: ring[0] is the
// picture drawn this frame, ring[1] .. ring[3] the older ones it is combined with.
using EchoRing = std::array<std::uint8_t, 4>;

inline constexpr int kFirstScene = 1;
inline constexpr int kLastScene = 20;

// Who sets each mark, when, and who reads it, by scene number. "Every frame" is the frame's tick
// t; "after presenting" is the tick as it stands once the frame is shown, the next scene's first.
//
//   mark        set by                                  read by
//   mark_a      1   the tick the sun starts to grow     2   the sun's zoom, shrinking on
//               7   every frame                         8 to 11  the sliding picture's entry
//               16  at its end: the 10th sync command's 17, 18  the tunnel's tumble
//                   tick (sync_tick)
//   mark_b      1   every frame                         2   the fade's weight
//               10  after presenting                    11  the spin and its weight
//               12  after presenting                    13  the spin and its weight
//                                                       15  the second picture's pulse
//   mark_c      2   every frame                         3   the wipe's band
//               10  after presenting                    11  the first picture's pulse
//               11  every frame, after that pulse       11's next frame, 12, 13, 14  the pulses
//   growth      1   at the second sync command          1   the sun grows
//   wipe_edge   3, 18  every frame                      the same frame's wipe
//   echo_ring   5 to 7  the photo wall turns it         5 to 7  the echo; 13  ring[0] holds the
//                       on ticks with bit 3 set                 second picture
//   slide_gone  7   false, every frame                  8 to 11  the sliding picture
//               8 to 11  once the picture has left
//
// And on the Stage, shared with the music:
//   sync_tick   the music: each new sync command's tick 5   the dissolve (from 4's last frame)
//               4, 17  every frame                      7   the dissolve (6 sets it)
//               6   after presenting                    9, 15  the dissolves (the music's 6th
//                                                              and 9th commands)
//                                                       16  the tumble's start; 18  the wipe
//   sync_count  the music counts its sync commands;     1   the growth; 4, 6, 8, 10, 12, 14,
//               1 sets it back to 0 at 2                    16, 17, 19  the scenes' ends
//
// As the show starts: scene 1 not yet entered, the marks at 0, the echo ring in work-screen order.
struct Timeline {
    // The scene that draws the next frame, 1 .. 20.
    int scene = kFirstScene;
    // False until the current scene's first frame has started: the steps a scene runs once, before
    // its frames, run when the driver finds it false.
    bool scene_entered = false;

    // Ticks (16 bits, wrapping) that the scenes set and later scenes count from (the table above).
    std::uint16_t mark_a = 0;
    std::uint16_t mark_b = 0;
    std::uint16_t mark_c = 0;
    // Scene 1: the sun has started to grow.
    bool growth = false;
    // Column of the wavy wipe's band.
    std::int16_t wipe_edge = 0;
    EchoRing echo_ring = {4, 5, 6, 7};
    // The sliding picture has crossed the screen and left it at the right. Its elapsed ticks wrap
    // at 16 bits, so without this it would come back at the left edge of a long scene 10.
    bool slide_gone = false;

    bool operator==(const Timeline&) const = default;
};

}  // namespace show
