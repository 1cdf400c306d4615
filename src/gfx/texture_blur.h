// Four-neighbour texture blurs, wrapped around the edges: plain and colour-keyed.
#pragma once

#include <cstdint>

#include "base/simd.h"
#include "gfx/types.h"

namespace gfx {

// Every blur replaces a byte by the truncated average of its neighbours above, left, right and
// below, read from the source at the moment the pixel is visited: when source and destination are
// the same texture, the neighbours above and to the left have already been replaced in this sweep.
// Pass counts are byte counts, so 0 stands for 256.

// Wraps around the texture's edges; all four bytes of a pixel, the fourth byte first, then red,
// green and blue (each channel is its own sweep).
void blur_texture(const Texture& source, Texture& destination, std::uint8_t passes);

// In place; pixels whose current blue, green and red equal key_colour (0x00RRGGBB) are left alone
// but still feed their neighbours.
void blur_texture_keyed(Texture& texture, std::uint8_t passes, std::uint32_t key_colour);

// Plain byte-at-a-time loops that follow the order of work literally; the functions above are
// tested equal to these byte for byte.
namespace reference {
void blur_texture(const Texture& source, Texture& destination, std::uint8_t passes);
void blur_texture_keyed(Texture& texture, std::uint8_t passes, std::uint32_t key_colour);
}  // namespace reference

// blur_texture at a chosen level (the portable loop, SSE2, AVX2), so that each version this
// processor runs can be checked against the reference.
namespace detail {
void blur_texture(base::simd::Level level, const Texture& source, Texture& destination,
                  std::uint8_t passes);
}  // namespace detail

}  // namespace gfx
