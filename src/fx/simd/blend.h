// The blends' and the weights' vector loops, one file per instruction level (blend_sse2.cpp,
// blend_avx2.cpp); fx/blend.h says what each does.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace fx::simd {

// Defined only where SUNRISE_SIMD_SSE2 is nonzero. The destination's fourth bytes survive the
// call.
void crossfade_sse2(std::uint8_t weight, const gfx::ScreenBuffer& first,
                    const gfx::ScreenBuffer& second, gfx::ScreenBuffer& destination);
// Needs a processor with AVX2, so callers choose by level first.
void crossfade_avx2(std::uint8_t weight, const gfx::ScreenBuffer& first,
                    const gfx::ScreenBuffer& second, gfx::ScreenBuffer& destination);
// The per-pixel weight is the fourth byte of first, with add_bias applied before subtract_bias.
void mask_blend_sse2(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                     gfx::ScreenBuffer& destination, std::uint8_t add_bias,
                     std::uint8_t subtract_bias);
void mask_blend_avx2(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                     gfx::ScreenBuffer& destination, std::uint8_t add_bias,
                     std::uint8_t subtract_bias);
// Reads one map byte per pixel and changes only the target's fourth bytes.
void distance_weights_sse2(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                           bool reversed);
void distance_weights_avx2(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                           bool reversed);
// count, begin and end are in pixels, four bytes each; a negative begin takes the scalar path
// throughout.
void ramp_weights_sse2(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end);
void ramp_weights_avx2(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end);

}  // namespace fx::simd
