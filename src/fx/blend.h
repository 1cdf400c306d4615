// Transitions between two screens: a uniform cross-fade and a blend weighted per pixel.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace fx {

// D = min(255, (A * w) >> 8 + (B * (255 - w)) >> 8) for blue, green and red; both products keep
// only their high byte, so w = 255 turns 255 into 254. The destination's fourth bytes are not
// written; the destination may be either input.
void crossfade(std::uint8_t weight, const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
               gfx::ScreenBuffer& destination);

// The same with each pixel's weight taken from the first screen's fourth byte, raised by the add
// bias (up to 255) and then lowered by the subtract bias (down to 0).
void mask_blend(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                gfx::ScreenBuffer& destination, std::uint8_t add_bias, std::uint8_t subtract_bias);

// The plain per-channel loops the two above are checked against.
namespace reference {
void crossfade(std::uint8_t weight, const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
               gfx::ScreenBuffer& destination);
void mask_blend(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                gfx::ScreenBuffer& destination, std::uint8_t add_bias, std::uint8_t subtract_bias);
}  // namespace reference

// The vector loops behind crossfade and mask_blend, four pixels (SSE2) or eight (AVX2, where
// the processor has it) at a time; exposed so that each can be checked against the reference.
namespace detail {
bool blend_has_avx2();
void crossfade_sse2(std::uint8_t weight, const gfx::ScreenBuffer& first,
                    const gfx::ScreenBuffer& second, gfx::ScreenBuffer& destination);
void crossfade_avx2(std::uint8_t weight, const gfx::ScreenBuffer& first,
                    const gfx::ScreenBuffer& second, gfx::ScreenBuffer& destination);
void mask_blend_sse2(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                     gfx::ScreenBuffer& destination, std::uint8_t add_bias,
                     std::uint8_t subtract_bias);
void mask_blend_avx2(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                     gfx::ScreenBuffer& destination, std::uint8_t add_bias,
                     std::uint8_t subtract_bias);
}  // namespace detail

}  // namespace fx
