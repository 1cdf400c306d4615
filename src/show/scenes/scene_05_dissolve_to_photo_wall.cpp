// Scene 5: the kaleidoscope dissolves, from the screen's edges inwards, into the photo wall over
// the vortex, for 192 ticks.
#include "fx/vortex.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

// Both pictures are drawn anew for the same tick, each in its own work screen, so the two go on
// moving while dissolve_into mixes them.
FrameEnd scene_05_dissolve_to_photo_wall(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    const core::Assets& a = stage.assets;
    gfx::ScreenBuffer& kaleidoscope = *b.work_screen[0];
    gfx::ScreenBuffer& wall = *b.work_screen[1];

    if (stage.draws) {
        kaleidoscope_layer(*a.tex_plamy, *b.scratch_texture_a, kaleidoscope, t);
        glow_layer(*a.tex_p3, kaleidoscope);
        logo_layer(*a.tex_logo, *b.scratch_texture_a, kaleidoscope, t, stage.strips);
    }
    // Called in frames without drawing too: it works on the timeline's echo ring, which scenes 6
    // and 7 carry on with.
    photo_wall(wall_pictures(a), timeline.echo_ring, b.work_screen, *b.scratch_texture_a, t,
               stage.draws, stage.strips);
    if (stage.draws) {
        fx::draw_triple_vortex(wall, *b.gen_texture[2], t, stage.strips);
        echo_combine(timeline.echo_ring, b.work_screen, wall);
    }

    // The dissolve decides the scene's end, so it also runs when nothing is drawn.
    if (!dissolve_into(stage, t, wall, kaleidoscope, DissolveFrom::kEdges)) return end_scene();
    return end_frame();
}

}  // namespace show
