// Scene 2: the sun goes on growing over the last sunrise picture while it fades into the
// distortion grid, for 32 ticks.
#include "fx/blend.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_02_fade_to_grid(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;

    if (stage.draws) {
        std::int16_t zoom =
            std::int16_t((s8(t) >> 2) + 384 - 2 * std::uint16_t(t - timeline.mark_a));
        if (zoom < 2) zoom = 2;
        sprite_turned_centre(*stage.assets.tex_sun, *b.scratch_texture_a, std::int16_t(t >> 2),
                             *b.work_screen[0], std::uint16_t(zoom), std::uint16_t(zoom), 60, 40,
                             stage.strips);

        fx::UVGrid& grid = as_uv_grid(b.distortion_grid);
        distortion_grid(grid, t, 500);
        fx::draw_uv_grid(grid, *b.work_screen[1], *b.gen_texture[1], stage.strips);
    }

    // 8 a tick: weight 248 after 31 ticks, and the scene is over at 32.
    const std::int16_t weight = std::int16_t(std::uint16_t(t - timeline.mark_b) * 8);
    timeline.mark_c = t;
    if (weight >= 255) return end_scene();
    if (stage.draws)
        fx::crossfade(std::uint8_t(weight), *b.work_screen[1], *b.work_screen[0], stage.frame);
    return end_frame();
}

}  // namespace show
