// Scene 13: the first picture spins apart in forty tiles while the second spins in, for 112
// ticks.
#include "fx/blend.h"
#include "fx/tiled_rotozoom.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_13_tiles_to_second_picture(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    gfx::ScreenBuffer& first = *b.work_screen[3];
    gfx::ScreenBuffer& first_tiles = *b.work_screen[1];
    gfx::ScreenBuffer& second_tiles = *b.work_screen[2];
    // The echo ring's newest screen, free since the photo wall, holds the second picture.
    gfx::ScreenBuffer& second = *b.work_screen[timeline.echo_ring[0]];

    const std::uint16_t s = std::uint16_t(t - timeline.mark_b) >> 1;
    if (stage.draws) {
        pulse_picture(*stage.assets.img_wmogr, first, t, timeline.mark_c);
        const TileSpin apart = spin_apart(s);
        fx::draw_tiled_rotozoom(first, first_tiles, apart.angle, apart.zoom);
        pulse_picture(*stage.assets.img_ufoflow, second, t, timeline.mark_c);
    }
    if (s >= kSpinEnd) return end_scene();
    if (!stage.draws) return end_frame();

    const TileSpin in = spin_in(s);
    fx::draw_tiled_rotozoom(second, second_tiles, in.angle, in.zoom);
    fx::crossfade(spin_weight(std::uint16_t(t - timeline.mark_b)), second_tiles, first_tiles,
                  stage.frame);
    return end_frame();
}

}  // namespace show
