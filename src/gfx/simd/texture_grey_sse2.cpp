// The grey conversion's SSE2 loop: sixteen pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "gfx/simd/texture_grey.h"
#include "gfx/types.h"

namespace gfx::simd {

namespace {

// The sum of blue, green and red of each 32-bit lane, in the lane's low 16 bits (the high 16 are
// 0): blue + red by one multiply-add of the masked even bytes, green added.
inline __m128i colour_sums(__m128i p) {
    const __m128i even = _mm_and_si128(p, _mm_set1_epi32(0x00FF00FF));
    const __m128i green = _mm_and_si128(_mm_srli_epi32(p, 8), _mm_set1_epi32(0xFF));
    return _mm_add_epi32(_mm_madd_epi16(even, _mm_set1_epi16(1)), green);
}

// floor(s / 3) for s <= 765 is the high half of s * 43691, halved.
inline __m128i thirds(__m128i sums16) {
    return _mm_srli_epi16(_mm_mulhi_epu16(sums16, _mm_set1_epi16(short(43691))), 1);
}

}  // namespace

void to_grey_sse2(const std::uint8_t* src, std::uint8_t* out) {
    for (std::size_t i = 0; i < ByteMap::kBytes; i += 16, src += 64) {
        const auto at = [src](int k) {
            return colour_sums(_mm_load_si128(reinterpret_cast<const __m128i*>(src + 16 * k)));
        };
        // The sums are below 32768, so the signed packs keep them.
        const __m128i lo = thirds(_mm_packs_epi32(at(0), at(1)));
        const __m128i hi = thirds(_mm_packs_epi32(at(2), at(3)));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + i), _mm_packus_epi16(lo, hi));
    }
}

}  // namespace gfx::simd

#endif
