// The in-place chain four pixels a step in two registers, for the SSE2 loops of the texture and the
// screen blurs (the averages of whole vectors: gfx/simd/blur_kernels.h).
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

// The chain's last four outputs, (y_(x-4), y_(x-3)) and (y_(x-2), y_(x-1)), for a chain started
// from `left`.
struct ChainTail {
    __m128i older, newer;
};
inline ChainTail chain_start2(std::uint32_t left) {
    return {_mm_setzero_si128(), _mm_slli_si128(widen(left), 8)};
}

// q_x = 4 a_x + a_(x-1) for the two pixels from x.
inline __m128i pair_q(const std::uint16_t* partial, int x) {
    return _mm_add_epi16(
        _mm_slli_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(partial + x * 4)), 2),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(partial + x * 4 - 4)));
}

// `count` pixels (a multiple of 4) of the chain from partial sums with their history, four a
// step as two chains of pairs side by side: y_x = (16 q_x + q_(x-2) + y_(x-4)) >> 8, so that each
// pair waits only for the pair four pixels back (the pair before it, in the two-a-step formula,
// made every step wait for the last). `last` is left at the row's last four. Each four pixels are
// stored whole, or, KeepFourth, with the fourth bytes `out` held before.
template <bool KeepFourth>
inline void chain_row2(const std::uint16_t* partial, int count, ChainTail& last,
                       std::uint8_t* out) {
    const __m128i fourth = _mm_set1_epi32(int(~kColour));
    __m128i q_before = pair_q(partial, -2);
    for (int x = 0; x < count; x += 4) {
        const __m128i q0 = pair_q(partial, x), q1 = pair_q(partial, x + 2);
        const __m128i y0 = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(q0, 4), q_before), last.older), 8);
        const __m128i y1 =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(q1, 4), q0), last.newer), 8);
        last = {y0, y1};
        q_before = q1;
        __m128i v = _mm_packus_epi16(y0, y1);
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

// The chain four pixels a step, as the policy of the in-place loops written once for both chains
// (gfx/simd/texture_blur_kernels.h, fx/simd/blur_kernels.h).
struct ChainSse2 {
    using V = ChainTail;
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
