// Scaled sprite blitter: a whole texture zoomed, centred, clipped and combined into a screen
// buffer.
#pragma once

#include <cstdint>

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

namespace reference {
// The same with a per-pixel operation called through a function chosen once per call.
void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params);
}  // namespace reference

}  // namespace fx
