// The sprite blitter's pixel operations on whole vectors, shared by its SSE2 and AVX2 loops.
#pragma once

#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "fx/sprite_parts.h"

namespace fx::sprite_parts {

// ---- Four pixels at a time: one inner loop per operation. ----
// Each operation combines four texels with four screen pixels and returns the new blue, green and
// red (the fourth byte is restored by the caller).
struct Copy {
    static __m128i apply(__m128i t, __m128i, const OpContext&) { return t; }
#if SUNRISE_SIMD_AVX2
    SUNRISE_TARGET_AVX2 static __m256i apply(__m256i t, __m256i, const OpContext&) {
        return t;
    }
#endif
};
struct Add {
    static __m128i apply(__m128i t, __m128i d, const OpContext&) { return _mm_adds_epu8(d, t); }
#if SUNRISE_SIMD_AVX2
    SUNRISE_TARGET_AVX2 static __m256i apply(__m256i t, __m256i d, const OpContext&) {
        return _mm256_adds_epu8(d, t);
    }
#endif
};
struct Sub {
    static __m128i apply(__m128i t, __m128i d, const OpContext&) { return _mm_subs_epu8(d, t); }
#if SUNRISE_SIMD_AVX2
    SUNRISE_TARGET_AVX2 static __m256i apply(__m256i t, __m256i d, const OpContext&) {
        return _mm256_subs_epu8(d, t);
    }
#endif
};
struct Blend {
    static __m128i apply(__m128i t, __m128i d, const OpContext& c) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i w = _mm_set1_epi16(c.weight), wc = _mm_set1_epi16(c.complement);
        // Both products are 8 x 8 -> 16 bits, of which only the high byte counts; the sum is at
        // most 254, so packing never saturates.
        __m128i lo =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), wc), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), w), 8));
        __m128i hi =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), wc), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), w), 8));
        return _mm_packus_epi16(lo, hi);
    }
#if SUNRISE_SIMD_AVX2
    // The same in both 128-bit halves: unpack and pack work within each half.
    SUNRISE_TARGET_AVX2 static __m256i apply(__m256i t, __m256i d, const OpContext& c) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i w = _mm256_set1_epi16(c.weight), wc = _mm256_set1_epi16(c.complement);
        __m256i lo = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), wc), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), w), 8));
        __m256i hi = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), wc), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), w), 8));
        return _mm256_packus_epi16(lo, hi);
    }
#endif
};

// The pixels past the last whole vector, one at a time. Inlined into each loop, so that in the
// AVX2 one it is compiled with AVX2's encoding: legacy SSE code that runs while the upper halves
// of the vector registers hold values is many times slower on some processors, and a tail call
// from an AVX2 function skips the vzeroupper that would clear them.
template <class Op, bool Keyed>
[[gnu::always_inline]] inline void combine_tail(const std::uint32_t* texels, std::uint8_t* out,
                                                int x, int count, const OpContext& c) {
    for (; x < count; ++x) {
        const std::uint32_t t = texels[x];
        if (Keyed && (t & kColour) == c.key) continue;
        const std::uint32_t d = load_pixel(out + x * 4);
        const __m128i n = Op::apply(_mm_cvtsi32_si128(int(t)), _mm_cvtsi32_si128(int(d)), c);
        store_pixel(out + x * 4, (std::uint32_t(_mm_cvtsi128_si32(n)) & kColour) | (d & ~kColour));
    }
}

}  // namespace fx::sprite_parts

#endif
