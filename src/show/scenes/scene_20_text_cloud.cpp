// Scene 20: a cloud of text particles tumbling over a turning landscape; it runs until Esc, and
// Up and Down move the cloud nearer and farther.
#include "fx/blur.h"
#include "fx/landscape.h"
#include "fx/point_cloud.h"
#include "gfx/texture_grey.h"
#include "gfx/tiles.h"
#include "show/blocks.h"
#include "show/scenes.h"

namespace show {

namespace {

// Blue 32, green 32, red 16 off every pixel after presenting, as 0x00RRGGBB.
constexpr std::uint32_t kFade = 0x00102020;

bool after_present(Stage& stage, Timeline&, std::uint16_t) {
    // What the next frame does not redraw fades out over a few frames.
    if (stage.draws)
        gfx::subtract_colour_run(stage.frame.bytes.data(), gfx::ScreenBuffer::kPixels, kFade);
    return false;
}

}  // namespace

// Earlier scenes leave other pictures in the scratch texture.
void scene_20_enter(Stage& stage) {
    stage.turned_map_angle = -1;
}

FrameEnd scene_20_text_cloud(Stage& stage, Timeline&, std::uint16_t t) {
    core::Buffers& b = stage.buffers;
    // Nothing here moves the timeline or the counters on: a seek past its frames draws none.
    if (!stage.draws) return end_frame(FrameOrder::kPresentFirst, after_present);

    // The landscape's heights are the grey of its own turning colour map. The map turns every
    // fourth tick, and nothing else in this scene writes the scratch texture or the heights, so
    // the ones of the frame before stand while the angle does.
    const std::int16_t angle = std::int16_t(t >> 2);
    if (angle != stage.turned_map_angle) {
        rotate_full(*b.gen_texture[8], *b.scratch_texture_a, angle);
        gfx::texture_to_grey(*b.scratch_texture_a, *b.height_map);
        stage.turned_map_angle = angle;
    }
    fx::LandscapeParams land;
    land.position = 90;
    land.camera_height = 128;
    land.depth_rows = 128;
    fx::draw_voxel_landscape(stage.frame, *b.height_map, *b.scratch_texture_a, land,
                             stage.projection, stage.strips);

    stage.projection.screen_centre_x = 160;
    stage.projection.screen_centre_y = 100;
    const gfx::Point3 offset{0, 0, std::int16_t(4 * (stage.tweak_y + 350))};
    fx::SpriteParams particle;
    particle.key_colour = 0x000000;
    particle.pixel_op = fx::PixelOp::kCopyKeyed;
    fx::draw_point_sprites(*b.point_list, offset, {t, t, t}, stage.projection,
                           *stage.assets.tex_sun, stage.frame, particle);
    fx::blur_screen(stage.frame, stage.frame);
    return end_frame(FrameOrder::kPresentFirst, after_present);
}

}  // namespace show
