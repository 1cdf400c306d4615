// Scene 19: the distortion grid with a pulsing depth, until the twelfth sync command.
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_19_pulsing_grid(Stage& stage, Timeline&, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    if (stage.draws) {
        fx::UVGrid& grid = as_uv_grid(b.distortion_grid);
        distortion_grid(grid, t, pulsing_depth(t));
        fx::draw_uv_grid(grid, stage.frame, *b.gen_texture[3], stage.strips);
    }
    return end_frame(FrameOrder::kRetraceFirst, ends_at_sync<12>);
}

}  // namespace show
