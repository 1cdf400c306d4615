// Scene 12: the first picture, pulsing in brightness, until the eighth sync command.
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

namespace {

bool after_present(Stage& stage, Timeline& timeline, std::uint16_t now) {
    // The tick after presenting: the spin of scene 13 starts at 0 and weight 0.
    timeline.mark_b = now;
    return ends_at_sync<8>(stage, timeline, now);
}

}  // namespace

FrameEnd scene_12_first_picture(Stage& stage, Timeline& timeline, std::uint16_t t) {
    // mark_c stays where the last frame of scene 11 left it: a 256-tick pulse.
    if (stage.draws) pulse_picture(*stage.assets.img_wmogr, stage.frame, t, timeline.mark_c);
    return end_frame(FrameOrder::kRetraceFirst, after_present);
}

}  // namespace show
