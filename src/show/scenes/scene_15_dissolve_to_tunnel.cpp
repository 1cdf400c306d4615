// Scene 15: the second picture dissolves, from the centre outwards, into the straight tunnel, for
// 192 ticks.
#include "fx/tunnel.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_15_dissolve_to_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    gfx::ScreenBuffer& picture = *b.work_screen[0];
    gfx::ScreenBuffer& tunnel = *b.work_screen[1];

    if (stage.draws) {
        pulse_picture(*stage.assets.img_ufoflow, picture, t, timeline.mark_b);
        fx::draw_cylinder_tunnel(tunnel, *b.gen_texture[5], std::int16_t(t), {0, 0, 0},
                                 stage.strips);
    }

    if (!dissolve_into(stage, t, tunnel, picture, DissolveFrom::kCentre)) return end_scene();
    return end_frame();
}

}  // namespace show
