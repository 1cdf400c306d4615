// Scene 4: the kaleidoscope with its glow and logo, until the third sync command after the sun.
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_04_kaleidoscope(Stage& stage, Timeline&, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    const core::Assets& a = stage.assets;

    if (stage.draws) {
        kaleidoscope_layer(*a.tex_plamy, *b.scratch_texture_a, stage.frame, t);
        glow_layer(*a.tex_p3, stage.frame);
        logo_layer(*a.tex_logo, *b.scratch_texture_a, stage.frame, t, stage.strips);
        keep_photo_wall_at_hand(b, a, t);
    }
    // Kept at the frame's tick, so that the dissolve that follows counts from the last frame.
    stage.sync_tick.store(t);
    if (stage.sync_count.load() >= 3) return end_scene();
    return end_frame();
}

}  // namespace show
