// The in-place chain two pixels a step, for the SSE2 loops of the texture and the screen blurs
// (the averages of whole vectors: gfx/simd/blur_kernels.h).
#pragma once

#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include <cstdint>

#include "gfx/blur_lanes.h"

namespace gfx::blur_lanes {

inline __m128i load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// A pixel's four bytes in four 16-bit lanes.
inline __m128i widen(std::uint32_t pixel) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), _mm_setzero_si128());
}

// The chain's last two outputs, (y_(x-2), y_(x-1)), for a chain started from `left`.
inline __m128i chain_start2(std::uint32_t left) {
    return _mm_slli_si128(widen(left), 8);
}

// `count` pixels (a multiple of 4) of the chain two at a time, from partial sums with their
// history; `last` holds (y_(x-2), y_(x-1)) and is left at the row's last two. Each four pixels are
// stored whole, or, KeepFourth, with the fourth bytes `out` held before.
template <bool KeepFourth>
inline void chain_row2(const std::uint16_t* partial, int count, __m128i& last, std::uint8_t* out) {
    const __m128i fourth = _mm_set1_epi32(int(~kColour));
    for (int x = 0; x < count; x += 4) {
        const __m128i* a = reinterpret_cast<const __m128i*>(partial + x * 4);
        const __m128i* before = reinterpret_cast<const __m128i*>(partial + x * 4 - 4);
        const __m128i q0 =
            _mm_add_epi16(_mm_slli_epi16(_mm_load_si128(a), 2), _mm_loadu_si128(before));
        const __m128i y0 = _mm_srli_epi16(_mm_add_epi16(q0, last), 4);
        const __m128i q1 =
            _mm_add_epi16(_mm_slli_epi16(_mm_load_si128(a + 1), 2), _mm_loadu_si128(before + 1));
        last = _mm_srli_epi16(_mm_add_epi16(q1, y0), 4);
        __m128i v = _mm_packus_epi16(y0, last);
        if constexpr (KeepFourth)
            v = _mm_or_si128(_mm_andnot_si128(fourth, v),
                             _mm_and_si128(fourth, load16(out + x * 4)));
        store16(out + x * 4, v);
    }
}

// The partial sums above + right + below of `count` pixels (a multiple of 4), four at a time.
inline void sum_three4(const std::uint8_t* up, const std::uint8_t* right, const std::uint8_t* down,
                       int count, std::uint16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < count; x += 4) {
        const __m128i u = load16(up + x * 4), r = load16(right + x * 4), d = load16(down + x * 4);
        const __m128i lo =
            _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(r, zero)),
                          _mm_unpacklo_epi8(d, zero));
        const __m128i hi =
            _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(r, zero)),
                          _mm_unpackhi_epi8(d, zero));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + x * 4), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(out + x * 4 + 8), hi);
    }
}

// The chain two pixels a step, as the policy of the in-place loops written once for both chains
// (gfx/simd/texture_blur_kernels.h, fx/simd/blur_kernels.h).
struct ChainSse2 {
    using V = __m128i;
    static V start(std::uint32_t left) { return chain_start2(left); }
    static void sum_three(const std::uint8_t* up, const std::uint8_t* right,
                          const std::uint8_t* down, int count, std::uint16_t* out) {
        sum_three4(up, right, down, count, out);
    }
    template <bool KeepFourth>
    static void row(const std::uint16_t* partial, int count, V& last, std::uint8_t* out) {
        chain_row2<KeepFourth>(partial, count, last, out);
    }
};

}  // namespace gfx::blur_lanes

#endif
