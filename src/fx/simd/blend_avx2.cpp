// The blends' AVX2 loops: eight pixels a step, sixteen weights a step moved into place by byte
// shuffles.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "base/simd/lanes.h"
#include "fx/blend.h"
#include "fx/simd/blend.h"
#include "fx/simd/blend_weights.h"
#include "gfx/types.h"

SUNRISE_AVX2_BEGIN

#include "base/simd/lanes_avx2.h"
#include "fx/simd/blend_kernels.h"

namespace fx::simd {

namespace {

// Sixteen weights (one byte each) into the fourth bytes of the sixteen pixels at p: broadcast to
// both halves, byte k moved into byte 3 of pixel k by one shuffle per eight pixels.
inline void put_weights_avx2(std::uint8_t* p, __m128i sixteen) {
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i low_half =
        _mm256_setr_epi8(-1, -1, -1, 0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1, 4,
                         -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7);
    const __m256i high_half =
        _mm256_setr_epi8(-1, -1, -1, 8, -1, -1, -1, 9, -1, -1, -1, 10, -1, -1, -1, 11, -1, -1, -1,
                         12, -1, -1, -1, 13, -1, -1, -1, 14, -1, -1, -1, 15);
    const __m256i weights = _mm256_broadcastsi128_si256(sixteen);
    auto* out = reinterpret_cast<__m256i*>(p);
    _mm256_storeu_si256(out, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(out), colour),
                                             _mm256_shuffle_epi8(weights, low_half)));
    _mm256_storeu_si256(out + 1,
                        _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(out + 1), colour),
                                        _mm256_shuffle_epi8(weights, high_half)));
}

}  // namespace

void crossfade_avx2(std::uint8_t weight, const gfx::ScreenBuffer& first,
                    const gfx::ScreenBuffer& second, gfx::ScreenBuffer& destination) {
    crossfade<base::simd::Avx2Lanes>(weight, first, second, destination);
}

void mask_blend_avx2(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                     gfx::ScreenBuffer& destination, std::uint8_t add_bias,
                     std::uint8_t subtract_bias) {
    const auto* a = reinterpret_cast<const __m256i*>(first.bytes.data());
    const auto* b = reinterpret_cast<const __m256i*>(second.bytes.data());
    auto* d = reinterpret_cast<__m256i*>(destination.bytes.data());
    const __m256i add = _mm256_set1_epi8(char(add_bias));
    const __m256i subtract = _mm256_set1_epi8(char(subtract_bias));
    // Words of pixels 0 and 1 (2 and 3) of each half: byte 3 (7), above a zero byte (-1).
    const __m256i spread_lo =
        _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                         -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i spread_hi =
        _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                         -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes / 32; ++i) {
        const __m256i pixels = _mm256_load_si256(a + i);
        const __m256i biased = _mm256_subs_epu8(_mm256_adds_epu8(pixels, add), subtract);
        // Each pixel's fourth byte into the four words of its pixel by one shuffle a half.
        const __m256i w_lo = _mm256_shuffle_epi8(biased, spread_lo);
        const __m256i w_hi = _mm256_shuffle_epi8(biased, spread_hi);
        _mm256_store_si256(d + i, mix<base::simd::Avx2Lanes>(pixels, _mm256_load_si256(b + i), w_lo,
                                                             w_hi, _mm256_load_si256(d + i)));
    }
}

void ramp_weights_avx2(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end) {
    int c = 0;
    const Ramp ramp(count, start, begin, end);
    for (; begin >= 0 && c + 16 <= count; c += 16)
        put_weights_avx2(pixels + 4 * c, ramp.sixteen(c));
    reference::ramp_weights(pixels + 4 * c, count - c, std::uint8_t(start), begin - c, end - c);
}

void distance_weights_avx2(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                           bool reversed) {
    const DistanceWeights weights(offset, reversed);
    std::uint8_t* out = target.bytes.data();
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; i += 16)
        put_weights_avx2(out + 4 * i, weights.sixteen(distance_map + i));
}

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
