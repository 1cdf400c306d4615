// Scene 6: the photo wall with its echo over the vortex, until the fifth sync command.
#include "fx/vortex.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

namespace {

bool after_present(Stage& stage, Timeline& timeline, std::uint16_t now) {
    // The tick after presenting, so that the dissolve of scene 7 starts at 0.
    stage.sync_tick.store(now);
    return ends_at_sync<5>(stage, timeline, now);
}

}  // namespace

FrameEnd scene_06_photo_wall(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    photo_wall(wall_pictures(stage.assets), timeline.echo_ring, b.work_screen, *b.scratch_texture_a,
               t, stage.draws, stage.strips);
    if (stage.draws) {
        fx::draw_triple_vortex(stage.frame, *b.gen_texture[2], t, stage.strips);
        echo_combine(timeline.echo_ring, b.work_screen, stage.frame);
    }
    return end_frame(FrameOrder::kRetraceFirst, after_present);
}

}  // namespace show
