// The building blocks of the scenes: fixed sequences of effect calls that several scenes share,
// and the call forms they are written in.
#pragma once

#include <array>
#include <cstdint>
#include <initializer_list>
#include <span>

#include "core/assets.h"
#include "fx/polar_maps.h"
#include "fx/sprite.h"
#include "fx/uv_grid.h"
#include "gfx/points.h"
#include "gfx/sine_tables.h"
#include "gfx/strips.h"
#include "gfx/types.h"
#include "show/scene.h"
#include "show/timeline.h"

namespace show {

using WorkScreens = std::array<gfx::ScreenBuffer*, 8>;

// ---- The sine tables as the scene formulas read them ----
// s8(x) is entry x mod 256. s8(x, offset) is entry (x mod 256) + offset, the offset added after
// the reduction (the table holds 320 entries for offsets up to 64). s16 likewise with 512 and
// offsets up to 128. Every value is signed, so >> on it shifts arithmetically.
inline int s8(unsigned x) {
    return gfx::sine_table_8[x & 0xFF];
}
inline int s8(unsigned x, unsigned offset) {
    return gfx::sine_table_8[(x & 0xFF) + offset];
}
inline int s16(unsigned x) {
    return gfx::sine_table_16[x & 0x1FF];
}
inline int s16(unsigned x, unsigned offset) {
    return gfx::sine_table_16[(x & 0x1FF) + offset];
}

// ---- Call forms ----
// draw_scaled_sprite with key colour black and the given pixel operation.
void sprite(const gfx::Texture& texture, gfx::ScreenBuffer& target, std::uint16_t zoom_x,
            std::uint16_t zoom_y, std::int16_t centre_x, std::int16_t centre_y,
            fx::PixelOp op = fx::PixelOp::kCopyKeyed);
// The whole texture turned about its centre into the whole destination.
void rotate_full(const gfx::Texture& texture, gfx::Texture& destination, std::int16_t angle);
// A 128 x 128 view turned about the texture's centre, into the middle of the destination.
void rotate_centre(const gfx::Texture& texture, gfx::Texture& destination, std::int16_t angle);
// A 32 x 32 view whose far corner shows texel (64, 64), turned about that corner, into the
// destination's top-left corner.
void rotate_small(const gfx::Texture& texture, gfx::Texture& destination, std::int16_t angle);
// rotate_full(texture, scratch, angle) and then sprite(scratch, target, ...), and the same with
// rotate_centre, without the turned copy: each texel is turned as the sprite reads it, and
// scratch, read where the turned square does not reach, is left as it was. Nothing reads the
// copy the two calls would leave: the title's scratch is only ever rewritten before it is read
// again, and of the other scratch the kaleidoscope reads back only the corner it has just
// written, and the last scene turns a whole texture into it first.
// Bands of the screen's rows are drawn side by side on the threads of `strips`.
void sprite_turned_full(const gfx::Texture& texture, const gfx::Texture& scratch,
                        std::int16_t angle, gfx::ScreenBuffer& target, std::uint16_t zoom_x,
                        std::uint16_t zoom_y, std::int16_t centre_x, std::int16_t centre_y,
                        const gfx::Strips& strips = gfx::Strips::serial());
void sprite_turned_centre(const gfx::Texture& texture, const gfx::Texture& scratch,
                          std::int16_t angle, gfx::ScreenBuffer& target, std::uint16_t zoom_x,
                          std::uint16_t zoom_y, std::int16_t centre_x, std::int16_t centre_y,
                          const gfx::Strips& strips = gfx::Strips::serial());

// ---- The building blocks (t is the frame's tick) ----

// 1. A turning 32 x 32 corner of the tile picture, mirrored over the whole target.
void kaleidoscope_layer(const gfx::Texture& tile, gfx::Texture& scratch_a,
                        gfx::ScreenBuffer& target, std::uint16_t t);
// 2. The light picture added over the target's right half.
void glow_layer(const gfx::Texture& light, gfx::ScreenBuffer& target);
// 3. The logo, rocking and breathing at the screen's centre.
void logo_layer(const gfx::Texture& logo, const gfx::Texture& scratch_a, gfx::ScreenBuffer& target,
                std::uint16_t t, const gfx::Strips& strips = gfx::Strips::serial());

// 4. The photo wall: six pictures rocking in two rows, drawn into the echo ring's newest screen.
// On ticks with bit 3 set the ring turns first, so the oldest screen becomes the newest.
struct WallPictures {
    const gfx::Texture& forestmo;
    const gfx::Texture& forestru;
    const gfx::Texture& forestti;
    const gfx::Texture& mog;
    const gfx::Texture& rud;
    const gfx::Texture& tib;
};
WallPictures wall_pictures(const core::Assets& assets);
bool echo_ring_turns(std::uint16_t t);
// (ring[0], ring[1], ring[2], ring[3]) becomes (ring[1], ring[2], ring[3], ring[0]).
void turn_echo_ring(EchoRing& ring);
// Without `draw` only the ring turns.
void photo_wall(const WallPictures& pictures, EchoRing& ring, const WorkScreens& work_screen,
                const gfx::Texture& scratch_a, std::uint16_t t, bool draw = true,
                const gfx::Strips& strips = gfx::Strips::serial());
// 5. The ring's four screens added into the target, the older ones only above rising biases.
void echo_combine(const EchoRing& ring, const WorkScreens& work_screen, gfx::ScreenBuffer& target);

// What a scene's first frame reads that the scene before has not touched for a long while (the
// photo wall's pictures, its echo screens) costs that frame a few hundred microseconds to fetch.
// The scene before reads a thirty-second of each block a frame, by its tick, a byte a cache line,
// so that they are at hand when that frame comes. Nothing is written.
void keep_at_hand(std::initializer_list<std::span<const std::uint8_t>> blocks, std::uint16_t t);
// The photo wall's inputs: its pictures, echo screens and the vortex's texture.
void keep_photo_wall_at_hand(const core::Buffers& buffers, const core::Assets& assets,
                             std::uint16_t t);

// 6. The distortion grid: three polar fields wandering on sine paths, summed at every corner.
// depth_constant is 500 for the steady grid and pulsing_depth(t) for the pulsing one.
void distortion_grid(fx::UVGrid& grid, std::uint16_t t, std::int16_t depth_constant);
std::int16_t pulsing_depth(std::uint16_t t);
// The work buffer that holds the grid seen as one.
fx::UVGrid& as_uv_grid(std::uint8_t* distortion_grid);

// 7. A 64 x 50 tunnel picture looked up through the small polar map, mirrored over the target.
void small_tunnel(const fx::SmallPolarMap& map, const gfx::Texture& texture,
                  gfx::Texture& scratch_b, gfx::ScreenBuffer& target, std::uint16_t t);
// 8. A 160 x 100 lens picture looked up through the lens map, mirrored over the target.
void lens_layer(const fx::LensMap& map, const gfx::Texture& texture, gfx::Texture& scratch_b,
                gfx::ScreenBuffer& target, std::uint16_t t);

// 9. The dissolve's weights in the target's fourth bytes, elapsed ticks after its start: all 0
// at 0, all 255 from 192 on. The new picture appears first far from the screen's centre (the
// distance map's order) or, from_centre, first near it.
enum class DissolveFrom : std::uint8_t { kEdges, kCentre };
void dissolve_mask(const std::uint8_t* distance_map, gfx::ScreenBuffer& target,
                   std::int16_t elapsed, DissolveFrom from);

// 10. The wavy wipe's weights in the target's fourth bytes: 0 left of a wavy band 127 columns
// wide whose left edge lies near wipe_edge - 64, ramping by 2 a column across it.
void wavy_wipe_mask(gfx::ScreenBuffer& target, std::int16_t wipe_edge, std::uint16_t t);

// The plain loops the grid and the two masks above are checked against.
namespace reference {
void distortion_grid(fx::UVGrid& grid, std::uint16_t t, std::int16_t depth_constant);
void dissolve_mask(const std::uint8_t* distance_map, gfx::ScreenBuffer& target,
                   std::int16_t elapsed, DissolveFrom from);
void wavy_wipe_mask(gfx::ScreenBuffer& target, std::int16_t wipe_edge, std::uint16_t t);
}  // namespace reference

// 11. A picture copied, then added again above a bias that swings from 16 to 47 and back every
// 256 ticks counted from the origin.
std::uint8_t pulse_bias(std::uint16_t t, std::uint16_t origin);
void pulse_picture(const gfx::ScreenBuffer& picture, gfx::ScreenBuffer& target, std::uint16_t t,
                   std::uint16_t origin);

// 12. The sliding picture: enters at the left edge at mark_a and crosses the screen at two thirds
// of a column a tick. Once it has left at the right it stays gone (gone is set then).
inline constexpr std::uint16_t kSlideZoom = 384;
inline constexpr int kSlideHalfWidth = 32768 / kSlideZoom;  // 85: columns each side of the centre
// The centre column after elapsed ticks; exact on screen, growing on past it (no 16-bit wrap).
int slide_centre_x(std::uint16_t elapsed);
// Without `draw` only `gone` is worked out.
void sliding_picture(const gfx::Texture& picture, gfx::ScreenBuffer& target, std::uint16_t t,
                     std::uint16_t mark_a, bool& gone, bool draw = true);

// ---- Steps of several scenes ----

// 13. The dissolve of scenes 5, 7, 9 and 15 from `outgoing` into `incoming`, counted from
// stage.sync_tick (which the scene before leaves at its last frame or the tick after it): false
// once it is over, more than 192 ticks on, with nothing drawn; otherwise, with stage.draws, the
// weights into incoming's fourth bytes and the two pictures blended into the frame.
bool dissolve_into(Stage& stage, std::uint16_t t, gfx::ScreenBuffer& incoming,
                   const gfx::ScreenBuffer& outgoing, DissolveFrom from);

// 14. The steps before the spinning tiles of scenes 11 and 13: their two tile screens (work
// screens 1 and 2) cleared, since the tile mapper writes only the pixels its tiles cover.
void clear_tile_screens(Stage& stage);

// 15. After presenting: the scene is over once the music's sync commands number kCount. At least
// kCount, not exactly: a count that passed it between two frames still ends the scene.
template <std::uint32_t kCount>
bool ends_at_sync(Stage& stage, Timeline&, std::uint16_t) {
    return stage.sync_count.load() >= kCount;
}

// ---- The tumbling tunnel of scenes 17 and 18 ----
// d = twice the ticks since mark_a, turning the three axes by d, d / 2 and d / 4 (logical
// shifts of the 16-bit d).
gfx::RotationAngles tumbling_angles(std::uint16_t t, std::uint16_t mark_a);

// ---- The spinning tiles of scenes 11 and 13 ----
// s = half the ticks since the spin started. The old picture spins apart from rest (angle 8,
// zoom 8); the new one spins in and comes to rest at s = 56 with angle 0 and zoom 8, which is
// where the spin ends.
struct TileSpin {
    std::uint8_t angle;
    std::uint8_t zoom;
};
inline constexpr std::uint16_t kSpinEnd = 56;
TileSpin spin_apart(std::uint16_t s);
TileSpin spin_in(std::uint16_t s);
// The spin's cross-fade weight, ticks after its start: 2 per tick, up to 255.
std::uint8_t spin_weight(std::uint16_t elapsed);

}  // namespace show
