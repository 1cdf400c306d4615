// Scene 1: the sunrise over the landscape, with the turning title; the sun grows after the
// second sync command.
#include <cstring>

#include "fx/blur.h"
#include "fx/landscape.h"
#include "gfx/plane.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

FrameEnd scene_01_sunrise(Stage& stage, Timeline& timeline, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    gfx::ScreenBuffer& picture = *b.work_screen[0];

    if (stage.draws) {
        gfx::render_plane(*b.plane_table, *b.gen_texture[1], picture.bytes.data(),
                          std::uint16_t(t >> 2));
        fx::LandscapeParams land;
        land.position = std::uint16_t(t >> 2);
        land.camera_height = 160;
        land.depth_rows = 128;
        fx::draw_voxel_landscape(picture, *b.height_map, *b.gen_texture[0], land, stage.projection,
                                 stage.strips);

        const unsigned t2 = unsigned(t) * 2;
        sprite_turned_full(*b.title_texture, *b.scratch_texture_b, std::int16_t(s8(t) >> 4),
                           picture, std::uint16_t((s8(t2) >> 3) + 300),
                           std::uint16_t((s8(t2, 64) >> 3) + 300), 190, 120, stage.strips);
    }

    // Every second sync command (re)starts the growth: the count goes back to 0, so two more
    // while the sun grows restart it from the beginning.
    if (stage.sync_count.load() > 1) {
        stage.sync_count.store(0);
        timeline.mark_a = t;
        timeline.growth = true;
    }
    timeline.mark_b = t;
    std::int16_t zoom = std::int16_t((s8(t) >> 2) + 384);
    if (timeline.growth) {
        zoom = std::int16_t(zoom - 2 * std::uint16_t(t - timeline.mark_a));
        if (zoom <= 32) return end_scene();
    }
    if (!stage.draws) return end_frame(FrameOrder::kPresentFirst);
    sprite_turned_centre(*stage.assets.tex_sun, *b.scratch_texture_a, std::int16_t(t >> 2), picture,
                         std::uint16_t(zoom), std::uint16_t(zoom), 60, 40, stage.strips);

    // The glow picture steers the blur. The blurred picture goes back into work_screen[0]: what
    // the next frame does not redraw keeps it, and scene 2 fades from it.
    fx::blur_screen_masked(picture, stage.frame, *b.work_screen[2], stage.strips);
    std::memcpy(picture.bytes.data(), stage.frame.bytes.data(), gfx::ScreenBuffer::kBytes);
    return end_frame(FrameOrder::kPresentFirst);
}

}  // namespace show
