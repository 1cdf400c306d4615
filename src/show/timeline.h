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

// As the show starts: scene 1 not yet entered, the marks at 0, the echo ring in work-screen order.
struct Timeline {
    // The scene that draws the next frame, 1 .. 20.
    int scene = kFirstScene;
    // False until the current scene's first frame has started: the steps a scene runs once, before
    // its frames, run when the driver finds it false.
    bool scene_entered = false;

    // Ticks (16 bits, wrapping) that the scenes set and later scenes count from.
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
