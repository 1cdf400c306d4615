// Scene 11: the lens spins apart in forty tiles while the first picture spins in, for 112 ticks.
#include "fx/blend.h"
#include "fx/tiled_rotozoom.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_11_tiles_to_first_picture(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    gfx::ScreenBuffer& lens = *b.work_screen[0];
    gfx::ScreenBuffer& lens_tiles = *b.work_screen[1];
    gfx::ScreenBuffer& picture_tiles = *b.work_screen[2];
    gfx::ScreenBuffer& picture = *b.work_screen[3];

    if (stage.draws) lens_layer(*b.lens_map, *b.gen_texture[6], *b.scratch_texture_b, lens, t);
    sliding_picture(*stage.assets.img_p1, lens, t, timeline.mark_a, timeline.slide_gone,
                    stage.draws);

    const std::uint16_t s = std::uint16_t(t - timeline.mark_b) >> 1;
    if (stage.draws) {
        const TileSpin apart = spin_apart(s);
        fx::draw_tiled_rotozoom(lens, lens_tiles, apart.angle, apart.zoom);
        // mark_c is renewed every frame, so this pulse is read at the ticks since the last frame.
        pulse_picture(*stage.assets.img_wmogr, picture, t, timeline.mark_c);
    }
    // At or past the end, not only inside the last 8 steps: a frame gap cannot skip it.
    if (s >= kSpinEnd) return end_scene();

    if (stage.draws) {
        const TileSpin in = spin_in(s);
        fx::draw_tiled_rotozoom(picture, picture_tiles, in.angle, in.zoom);
    }
    timeline.mark_c = t;
    if (stage.draws)
        fx::crossfade(spin_weight(std::uint16_t(t - timeline.mark_b)), picture_tiles, lens_tiles,
                      stage.frame);
    return end_frame();
}

}  // namespace show
