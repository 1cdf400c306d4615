// Scene 17: the tunnel tumbles about all three axes, blurred, until the eleventh sync command.
#include "fx/blur.h"
#include "fx/tunnel.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_17_tumbling_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t) {
    if (stage.draws)
        fx::draw_cylinder_tunnel(stage.frame, *stage.buffers.gen_texture[5], std::int16_t(t),
                                 tumbling_angles(t, timeline.mark_a), stage.strips);
    // The wipe of scene 18 counts from the last frame of this one.
    stage.sync_tick.store(t);
    if (stage.sync_count.load() >= 11) return end_scene();
    if (stage.draws) fx::blur_screen(stage.frame, stage.frame);
    return end_frame();
}

}  // namespace show
