// Cross-fade and mask blend: truncated high-byte products per colour byte, fourth byte kept.
#include "fx/blend.h"

#include <algorithm>

#include "fx/simd/blend.h"

namespace fx {

namespace {

// Blends two screens byte by byte, with weights that are either uniform or read from the first
// screen's fourth bytes. distance_weights or ramp_weights must have filled those bytes before
// mask_blend reads them, unless they already hold weights. The public functions at the end only
// forward to a version picked from the tables, whose portable entries are the reference loops
// themselves. With a = 200, b = 100 and w = 128, one colour byte becomes 100 + 49 = 149.
inline std::uint8_t mix(std::uint8_t a, std::uint8_t b, int w) {
    return std::uint8_t(std::min(255, ((a * w) >> 8) + ((b * (255 - w)) >> 8)));
}

// The cap at 255 comes before the subtraction, so the order matters: 200 raised by 100 and lowered
// by 50 gives 205, not 250.
inline int mask_weight(std::uint8_t fourth, std::uint8_t add_bias, std::uint8_t subtract_bias) {
    return std::max(0, std::min(255, fourth + add_bias) - subtract_bias);
}

}  // namespace

namespace reference {

void distance_weights(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                      bool reversed) {
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; ++i) {
        // The mask keeps a reversed 0 at 0 instead of 256, while 1 becomes 255.
        const int d = reversed ? (256 - distance_map[i]) & 0xFF : distance_map[i];
        target.bytes[4 * i + 3] = std::uint8_t(std::clamp(2 * d + offset, 0, 255));
    }
}

void ramp_weights(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end) {
    // Pixels before begin keep start and those from end on hold the last value. The cast wraps:
    // start 250, begin 2 and c = 5 give 256, stored as 0.
    for (int c = 0; c < count; ++c)
        pixels[4 * c + 3] = std::uint8_t(start + 2 * std::max(0, std::min(c, end) - begin));
}

// Neither extreme weight copies a screen exactly: at 0 or 255 each nonzero colour byte of the
// chosen screen comes out one lower.
void crossfade(std::uint8_t weight, const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
               gfx::ScreenBuffer& destination) {
    for (std::size_t p = 0; p < gfx::ScreenBuffer::kBytes; p += 4)
        for (std::size_t c = 0; c < 3; ++c)
            destination.bytes[p + c] = mix(first.bytes[p + c], second.bytes[p + c], weight);
}

void mask_blend(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                gfx::ScreenBuffer& destination, std::uint8_t add_bias, std::uint8_t subtract_bias) {
    for (std::size_t p = 0; p < gfx::ScreenBuffer::kBytes; p += 4) {
        // Read once per pixel, so all three colours share a weight even when the destination is
        // the first screen.
        const int w = mask_weight(first.bytes[p + 3], add_bias, subtract_bias);
        for (std::size_t c = 0; c < 3; ++c)
            destination.bytes[p + c] = mix(first.bytes[p + c], second.bytes[p + c], w);
    }
}

}  // namespace reference

namespace detail {
// The extern declaration in the header gives this const table external linkage; without it, it
// would be local to this file.
const base::simd::Versions<CrossfadeFn> kCrossfadeVersions = {
    .portable = reference::crossfade,
    .sse2 = SUNRISE_SSE2(simd::crossfade_sse2),
    .avx2 = SUNRISE_AVX2(simd::crossfade_avx2),
};
const base::simd::Versions<RampWeightsFn> kRampWeightsVersions = {
    .portable = reference::ramp_weights,
    .sse2 = SUNRISE_SSE2(simd::ramp_weights_sse2),
    .avx2 = SUNRISE_AVX2(simd::ramp_weights_avx2),
};
const base::simd::Versions<DistanceWeightsFn> kDistanceWeightsVersions = {
    .portable = reference::distance_weights,
    .sse2 = SUNRISE_SSE2(simd::distance_weights_sse2),
    .avx2 = SUNRISE_AVX2(simd::distance_weights_avx2),
};
const base::simd::Versions<MaskBlendFn> kMaskBlendVersions = {
    .portable = reference::mask_blend,
    .sse2 = SUNRISE_SSE2(simd::mask_blend_sse2),
    .avx2 = SUNRISE_AVX2(simd::mask_blend_avx2),
};
}  // namespace detail

void crossfade(std::uint8_t weight, const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
               gfx::ScreenBuffer& destination) {
    // Picked on the first call and kept for the rest of the run; initialisation of a local static
    // is thread-safe.
    static const detail::CrossfadeFn chosen = base::simd::pick(detail::kCrossfadeVersions);
    chosen(weight, first, second, destination);
}

void distance_weights(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                      bool reversed) {
    static const detail::DistanceWeightsFn chosen =
        base::simd::pick(detail::kDistanceWeightsVersions);
    chosen(distance_map, target, offset, reversed);
}

void ramp_weights(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end) {
    static const detail::RampWeightsFn chosen = base::simd::pick(detail::kRampWeightsVersions);
    chosen(pixels, count, start, begin, end);
}

void mask_blend(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                gfx::ScreenBuffer& destination, std::uint8_t add_bias, std::uint8_t subtract_bias) {
    static const detail::MaskBlendFn chosen = base::simd::pick(detail::kMaskBlendVersions);
    chosen(first, second, destination, add_bias, subtract_bias);
}

}  // namespace fx
