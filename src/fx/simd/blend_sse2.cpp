// The blends' SSE2 loops: four pixels a step, sixteen weights a step.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "base/simd/lanes.h"
#include "fx/blend.h"
#include "fx/simd/blend.h"
#include "fx/simd/blend_kernels.h"
#include "fx/simd/blend_weights.h"

namespace fx::simd {

namespace {

// Sixteen weights (one byte each) into the fourth bytes of the sixteen pixels at p: each unpack
// below a zero moves a byte up by one place.
inline void put_weights(std::uint8_t* p, __m128i weights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    // Two rounds of unpacking carry a weight to the top of its pixel: 0x80 becomes the word 0x8000
    // here, then 0x80000000 in the next step.
    const __m128i lo = _mm_unpacklo_epi8(zero, weights), hi = _mm_unpackhi_epi8(zero, weights);
    // Listed in pixel order: weights 0-3, 4-7, 8-11 and 12-15.
    const __m128i fourth[4] = {_mm_unpacklo_epi16(zero, lo), _mm_unpackhi_epi16(zero, lo),
                               _mm_unpacklo_epi16(zero, hi), _mm_unpackhi_epi16(zero, hi)};
    auto* out = reinterpret_cast<__m128i*>(p);
    // Unaligned access, as ramp_weights_sse2 passes on a caller's pixel pointer that need not lie
    // on a 16-byte boundary.
    for (int k = 0; k < 4; ++k)
        _mm_storeu_si128(out + k,
                         _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out + k), colour), fourth[k]));
}

}  // namespace

void crossfade_sse2(std::uint8_t weight, const gfx::ScreenBuffer& first,
                    const gfx::ScreenBuffer& second, gfx::ScreenBuffer& destination) {
    crossfade<base::simd::Sse2Lanes>(weight, first, second, destination);
}

// The order of the biases matters because both saturate: a fourth byte of 200 with add 100 and
// subtract 50 goes to 255, then 205, not 250.
void mask_blend_sse2(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                     gfx::ScreenBuffer& destination, std::uint8_t add_bias,
                     std::uint8_t subtract_bias) {
    const auto* a = reinterpret_cast<const __m128i*>(first.bytes.data());
    const auto* b = reinterpret_cast<const __m128i*>(second.bytes.data());
    auto* d = reinterpret_cast<__m128i*>(destination.bytes.data());
    // The biases touch all sixteen bytes, but the colour bytes of the result are dropped; mix gets
    // the unbiased pixels.
    const __m128i add = _mm_set1_epi8(char(add_bias));
    const __m128i subtract = _mm_set1_epi8(char(subtract_bias));
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes / 16; ++i) {
        const __m128i pixels = _mm_load_si128(a + i);
        // The fourth byte of each pixel, biased with byte saturation, copied into the four
        // words of its pixel.
        const __m128i biased = _mm_subs_epu8(_mm_adds_epu8(pixels, add), subtract);
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = _mm_unpacklo_epi8(biased, zero);
        const __m128i hi = _mm_unpackhi_epi8(biased, zero);
        // Selector 0xFF repeats word 3 of each four-word half, the widened fourth byte, so w_lo
        // carries the weights of pixels 0 and 1 and w_hi those of 2 and 3.
        const __m128i w_lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
        const __m128i w_hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
        // The aligned loads and store need 16-byte aligned buffers. A step loads its inputs before
        // it stores, so destination may be the same buffer as first or second.
        _mm_store_si128(d + i, mix<base::simd::Sse2Lanes>(pixels, _mm_load_si128(b + i), w_lo, w_hi,
                                                          _mm_load_si128(d + i)));
    }
}

void distance_weights_sse2(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                           bool reversed) {
    const DistanceWeights weights(offset, reversed);
    std::uint8_t* out = target.bytes.data();
    // There is no tail loop, so this relies on kPixels being a multiple of 16.
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; i += 16)
        put_weights(out + 4 * i, weights.sixteen(distance_map + i));
}

void ramp_weights_sse2(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end) {
    int c = 0;
    const Ramp ramp(count, start, begin, end);
    // c counts finished pixels. At most 15 remain afterwards, or all of them when begin is
    // negative.
    for (; begin >= 0 && c + 16 <= count; c += 16) put_weights(pixels + 4 * c, ramp.sixteen(c));
    // The tail counts from its own first pixel, so begin and end move back by c: with count 40,
    // begin 10 and end 36, it gets 8 pixels, begin -22 and end 4.
    reference::ramp_weights(pixels + 4 * c, count - c, std::uint8_t(start), begin - c, end - c);
}

}  // namespace fx::simd

#endif
