// Transitions between two screens: a uniform cross-fade and a blend weighted per pixel.
#pragma once

#include <cstdint>

#include "base/simd.h"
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

// The weights mask_blend reads, written into the fourth bytes of a screen (blue, green and red
// stay). distance_weights: pixel i gets clamp(2 d + offset, 0, 255) with d = distance_map[i], or,
// reversed, (256 - distance_map[i]) mod 256. ramp_weights, along a run of count pixels: pixel c
// gets (start + 2 max(0, min(c, end) - begin)) mod 256, a ramp of 2 a pixel from begin to end.
void distance_weights(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                      bool reversed);
void ramp_weights(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end);

// The plain per-channel loops the functions above are checked against.
namespace reference {
void distance_weights(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                      bool reversed);
void ramp_weights(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end);
void crossfade(std::uint8_t weight, const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
               gfx::ScreenBuffer& destination);
void mask_blend(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                gfx::ScreenBuffer& destination, std::uint8_t add_bias, std::uint8_t subtract_bias);
}  // namespace reference

// Every version of crossfade, mask_blend and the weights this build has: the plain loop, four
// pixels at a time (SSE2) and eight (AVX2, run where the processor has it); exposed so that each
// can be checked against the reference.
namespace detail {
using CrossfadeFn = void (*)(std::uint8_t weight, const gfx::ScreenBuffer& first,
                             const gfx::ScreenBuffer& second, gfx::ScreenBuffer& destination);
using MaskBlendFn = void (*)(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                             gfx::ScreenBuffer& destination, std::uint8_t add_bias,
                             std::uint8_t subtract_bias);
extern const base::simd::Versions<CrossfadeFn> kCrossfadeVersions;
using RampWeightsFn = void (*)(std::uint8_t* pixels, int count, std::uint8_t start, int begin,
                               int end);
extern const base::simd::Versions<MaskBlendFn> kMaskBlendVersions;
using DistanceWeightsFn = void (*)(const std::uint8_t* distance_map, gfx::ScreenBuffer& target,
                                   int offset, bool reversed);
extern const base::simd::Versions<RampWeightsFn> kRampWeightsVersions;
extern const base::simd::Versions<DistanceWeightsFn> kDistanceWeightsVersions;
}  // namespace detail

}  // namespace fx
