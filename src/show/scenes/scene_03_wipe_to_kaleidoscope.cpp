// Scene 3: a wavy wipe from the distortion grid to the kaleidoscope with its glow and logo.
#include "fx/blend.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_03_wipe_to_kaleidoscope(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    const core::Assets& a = stage.assets;
    gfx::ScreenBuffer& kaleidoscope = *b.work_screen[0];

    if (stage.draws) {
        fx::UVGrid& grid = as_uv_grid(b.distortion_grid);
        distortion_grid(grid, t, 500);
        fx::draw_uv_grid(grid, stage.frame, *b.gen_texture[1], stage.strips);

        kaleidoscope_layer(*a.tex_plamy, *b.scratch_texture_a, kaleidoscope, t);
        glow_layer(*a.tex_p3, kaleidoscope);
        logo_layer(*a.tex_logo, *b.scratch_texture_a, kaleidoscope, t, stage.strips);
    }

    // The band starts right of the screen (576) and moves 1.25 columns a tick. The product is
    // taken in 32 bits: in 16 it would wrap after 524 ticks and start the wipe again if a slow
    // frame stepped over the last values.
    const std::uint32_t moved = std::uint32_t(std::uint16_t(t - timeline.mark_c)) * 125 / 100;
    timeline.wipe_edge = std::int16_t(576 - moved);
    if (timeline.wipe_edge < -64) return end_scene();
    if (!stage.draws) return end_frame();

    wavy_wipe_mask(kaleidoscope, timeline.wipe_edge, t);
    fx::mask_blend(kaleidoscope, stage.frame, stage.frame, 0, 0);
    return end_frame();
}

}  // namespace show
