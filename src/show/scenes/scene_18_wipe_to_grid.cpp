// Scene 18: a wavy wipe from the tumbling tunnel to the grid with a pulsing depth, for 128 ticks.
#include "fx/blend.h"
#include "fx/tunnel.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_18_wipe_to_grid(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    gfx::ScreenBuffer& tunnel = *b.work_screen[0];
    gfx::ScreenBuffer& grid_picture = *b.work_screen[1];

    if (stage.draws) {
        fx::draw_cylinder_tunnel(tunnel, *b.gen_texture[5], std::int16_t(t),
                                 tumbling_angles(t, timeline.mark_a), stage.strips);
        fx::UVGrid& grid = as_uv_grid(b.distortion_grid);
        distortion_grid(grid, t, pulsing_depth(t));
        fx::draw_uv_grid(grid, grid_picture, *b.gen_texture[3], stage.strips);
    }

    // From 448, 4 columns a tick: -64 after 128 ticks is the last value drawn.
    timeline.wipe_edge = std::int16_t(448 - 4 * std::uint16_t(t - stage.sync_tick.load()));
    if (timeline.wipe_edge < -64) return end_scene();
    if (!stage.draws) return end_frame();
    wavy_wipe_mask(grid_picture, timeline.wipe_edge, t);
    fx::mask_blend(grid_picture, tunnel, stage.frame, 0, 0);
    return end_frame();
}

}  // namespace show
