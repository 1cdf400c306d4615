// Scene 14: the second picture, pulsing in brightness, until the ninth sync command.
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

namespace {

bool after_present(Stage& stage, Timeline&, std::uint16_t) {
    return stage.sync_count.load() >= 9;
}

}  // namespace

FrameEnd scene_14_second_picture(Stage& stage, Timeline& timeline, std::uint16_t t) {
    if (stage.draws) pulse_picture(*stage.assets.img_ufoflow, stage.frame, t, timeline.mark_c);
    return end_frame(FrameOrder::kRetraceFirst, after_present);
}

}  // namespace show
