// Scene 10: the lens with the sliding picture, until the seventh sync command.
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

namespace {

bool after_present(Stage& stage, Timeline& timeline, std::uint16_t now) {
    // The tick after presenting: the spinning tiles of scene 11 start at 0 and weight 0.
    timeline.mark_b = now;
    timeline.mark_c = now;
    return ends_at_sync<7>(stage, timeline, now);
}

}  // namespace

FrameEnd scene_10_lens(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    if (stage.draws)
        lens_layer(*b.lens_map, *b.gen_texture[6], *b.scratch_texture_b, stage.frame, t);
    sliding_picture(*stage.assets.img_p1, stage.frame, t, timeline.mark_a, timeline.slide_gone,
                    stage.draws);
    return end_frame(FrameOrder::kRetraceFirst, after_present);
}

}  // namespace show
