// Scene 8: the small tunnel with the sliding picture, until the sixth sync command.
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_08_small_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    if (stage.draws)
        small_tunnel(*b.small_polar_map, *b.gen_texture[4], *b.scratch_texture_b, stage.frame, t);
    sliding_picture(*stage.assets.img_p1, stage.frame, t, timeline.mark_a, timeline.slide_gone,
                    stage.draws);
    return end_frame(FrameOrder::kRetraceFirst, ends_at_sync<6>);
}

}  // namespace show
