// Scene 9: the small tunnel dissolves, from the edges inwards, into the lens, for 192 ticks; the
// sliding picture goes on over both.
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_09_dissolve_to_lens(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    gfx::ScreenBuffer& tunnel = *b.work_screen[0];
    gfx::ScreenBuffer& lens = *b.work_screen[1];

    if (stage.draws) {
        small_tunnel(*b.small_polar_map, *b.gen_texture[4], *b.scratch_texture_b, tunnel, t);
        lens_layer(*b.lens_map, *b.gen_texture[6], *b.scratch_texture_b, lens, t);
    }

    if (!dissolve_into(stage, t, lens, tunnel, DissolveFrom::kEdges)) return end_scene();
    sliding_picture(*stage.assets.img_p1, stage.frame, t, timeline.mark_a, timeline.slide_gone,
                    stage.draws);
    return end_frame();
}

}  // namespace show
