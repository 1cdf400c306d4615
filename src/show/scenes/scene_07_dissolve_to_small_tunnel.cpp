// Scene 7: the photo wall dissolves, from the centre outwards, into the small tunnel, for 192
// ticks.
#include "fx/vortex.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_07_dissolve_to_small_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    gfx::ScreenBuffer& wall = *b.work_screen[0];
    gfx::ScreenBuffer& tunnel = *b.work_screen[1];

    photo_wall(wall_pictures(stage.assets), timeline.echo_ring, b.work_screen, *b.scratch_texture_a,
               t, stage.draws, stage.strips);
    if (stage.draws) {
        fx::draw_triple_vortex(wall, *b.gen_texture[2], t, stage.strips);
        echo_combine(timeline.echo_ring, b.work_screen, wall);
        small_tunnel(*b.small_polar_map, *b.gen_texture[4], *b.scratch_texture_b, tunnel, t);
    }

    // The sliding picture of the next scenes enters from the last frame of this one.
    timeline.mark_a = t;
    timeline.slide_gone = false;
    if (!dissolve_into(stage, t, tunnel, wall, DissolveFrom::kCentre)) return end_scene();
    return end_frame();
}

}  // namespace show
