// Scaled sprite blitter: a whole texture zoomed, centred, clipped and combined into a screen
// buffer.
#pragma once

#include <cstdint>
#include <span>

#include "base/simd.h"
#include "fx/rotozoom.h"
#include "gfx/types.h"

namespace fx {

// How a texel is combined with the screen pixel it covers; blue, green and red only, the
// destination's fourth byte is never written and the texel's never read. The keyed twins leave the
// pixel alone where the texel's blue, green and red equal SpriteParams::key_colour.
enum class PixelOp : std::uint8_t {
    kCopy,  // d = t
    kCopyKeyed,
    kAdd,  // d = min(255, d + t)
    kAddKeyed,
    kSub,  // d = max(0, d - t)
    kSubKeyed,
    kBlend,  // d = (d * (255 - w)) >> 8 + (t * w) >> 8, at most 254
    kBlendKeyed,
};

// Filled by the caller before each call; the blitter writes back only a zoom of 0, repaired to 1.
struct SpriteParams {
    std::uint16_t zoom_x = 0x100;  // 8.8 texels per screen column: 0x100 natural, 0x80 twice as big
    std::uint16_t zoom_y = 0x100;  // 8.8 texels per screen row
    std::int16_t centre_x = 0;
    std::int16_t centre_y = 0;
    std::uint32_t key_colour = 0;   // 0x00RRGGBB, the transparent colour of the keyed operations
    std::uint8_t blend_weight = 0;  // the texel's weight w in the blends
    PixelOp pixel_op = PixelOp::kCopy;
};

// Spreads the 256 texture columns over 2 * floor(32768 / zoom_x) + 1 screen columns around
// centre_x (rows likewise), in wrapping 16-bit placement arithmetic. Clipped to columns 0..318 and
// rows 0..198: the blitter never writes column 319 or row 199. Off-screen or collapsed placements,
// including zoom 0 and 1 whose half-width overflows the placement, draw nothing.
void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params);

// The sprite of a turned view without the texture it would be turned into: the same pixels as
//     draw_rotated_texture(source, scratch, x, y, rotation);
//     draw_scaled_sprite(scratch, destination, params);
// but scratch is only read, where the rectangle does not reach; where it does, each texel is
// turned as the sprite reads it. The rectangle's rows must lie 256 pixels apart (stride 256) and
// be at most 256 wide (std::invalid_argument otherwise, nothing drawn). rotation.height is left 0
// as draw_rotated_texture leaves it.
void draw_turned_sprite(const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                        RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params);

// The same two, drawing only the screen rows [top, bottom): calls whose bands cover the screen
// between them draw the pixels of one call, so the bands may be drawn side by side.
struct ScreenBand {
    int top = 0, bottom = gfx::ScreenBuffer::kHeight;
};
void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params, ScreenBand band);
void draw_turned_sprite(const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                        RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params, ScreenBand band);

// One call of draw_turned_sprite, as a member of a stack.
struct TurnedSprite {
    const gfx::Texture* source = nullptr;
    int x = 0, y = 0;
    RotationParams rotation;
    SpriteParams params;
};

// The pixels of draw_turned_sprite called for each sprite in order, in the band, when every one
// is a keyed copy (std::invalid_argument otherwise, nothing drawn). Drawn from the last sprite
// down: a pixel is fetched only from the last sprite whose texel there is not its key, so what
// later pictures cover costs nothing. The calls' write-backs are made as the calls would make them.
void draw_turned_sprite_stack(std::span<TurnedSprite> sprites, const gfx::Texture& scratch,
                              gfx::ScreenBuffer& destination, ScreenBand band = {});
// Makes the calling thread's buffers for stacks of up to `sprites` sprites now, at start-up,
// rather than in the first frame that draws one.
void prepare_sprite_stack(std::size_t sprites);

namespace reference {
// The same with a per-pixel operation called through a function chosen once per call.
void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params);
// The two calls it stands for, into a copy of scratch.
void draw_turned_sprite(const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                        RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params);
// The calls one after the other.
void draw_turned_sprite_stack(std::span<TurnedSprite> sprites, const gfx::Texture& scratch,
                              gfx::ScreenBuffer& destination);
}  // namespace reference

// Both blitters at a chosen level (the portable loops, SSE2, AVX2), so that each version this
// processor runs can be checked against the reference.
namespace detail {
void draw_scaled_sprite(base::simd::Level level, const gfx::Texture& source,
                        gfx::ScreenBuffer& destination, SpriteParams& params);
void draw_turned_sprite(base::simd::Level level, const gfx::Texture& source,
                        const gfx::Texture& scratch, int x, int y, RotationParams& rotation,
                        gfx::ScreenBuffer& destination, SpriteParams& params);
void draw_turned_sprite_stack(base::simd::Level level, std::span<TurnedSprite> sprites,
                              const gfx::Texture& scratch, gfx::ScreenBuffer& destination,
                              ScreenBand band = {});
}  // namespace detail

}  // namespace fx
