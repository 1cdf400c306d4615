// Scene 14: the second picture, pulsing in brightness, until the ninth sync command.
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_14_second_picture(Stage& stage, Timeline& timeline, std::uint16_t t) {
    if (stage.draws) pulse_picture(*stage.assets.img_ufoflow, stage.frame, t, timeline.mark_c);
    return end_frame(FrameOrder::kRetraceFirst, ends_at_sync<9>);
}

}  // namespace show
