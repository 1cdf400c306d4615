// Scene 16: the straight tunnel, blurred, until the tenth sync command.
#include "fx/blur.h"
#include "fx/tunnel.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_16_straight_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t) {
    if (stage.draws)
        fx::draw_cylinder_tunnel(stage.frame, *stage.buffers.gen_texture[5], std::int16_t(t),
                                 {0, 0, 0}, stage.strips);
    if (stage.sync_count.load() >= 10) {
        // The tumbling of scene 17 counts from the sync command's own tick.
        timeline.mark_a = stage.sync_tick.load();
        return end_scene();
    }
    if (stage.draws) fx::blur_screen(stage.frame, stage.frame);
    return end_frame();
}

}  // namespace show
