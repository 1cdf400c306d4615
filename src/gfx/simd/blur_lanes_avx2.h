// The in-place chain four pixels a step, for the AVX2 loops of the texture and the screen blurs.
// Included after SUNRISE_AVX2_BEGIN, with gfx/simd/blur_lanes_sse2.h included before it.
#pragma once

#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include <cstdint>

namespace gfx::blur_lanes {

// The same four pixels a step: (y_(x-4) .. y_(x-1)) in one register.
inline __m256i chain_start4(std::uint32_t left) {
    return _mm256_inserti128_si256(_mm256_setzero_si256(), _mm_slli_si128(widen(left), 8), 1);
}

// q_x = 4 a_x + a_(x-1) for the four pixels from x.
inline __m256i quad_q(const std::uint16_t* partial, int x) {
    return _mm256_add_epi16(
        _mm256_slli_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(partial + x * 4)), 2),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(partial + x * 4 - 4)));
}

// `count` pixels (a multiple of 8): y_x = (16 q_x + q_(x-2) + y_(x-4)) >> 8.
template <bool KeepFourth>
inline void chain_row4(const std::uint16_t* partial, int count, __m256i& last, std::uint8_t* out) {
    const __m256i fourth = _mm256_set1_epi32(int(~kColour));
    __m256i q_before = quad_q(partial, -4);
    for (int x = 0; x < count; x += 8) {
        const __m256i q0 = quad_q(partial, x);
        const __m256i p0 = _mm256_add_epi16(_mm256_slli_epi16(q0, 4),
                                            _mm256_permute2x128_si256(q_before, q0, 0x21));
        const __m256i y0 = _mm256_srli_epi16(_mm256_add_epi16(p0, last), 8);
        const __m256i q1 = quad_q(partial, x + 4);
        const __m256i p1 =
            _mm256_add_epi16(_mm256_slli_epi16(q1, 4), _mm256_permute2x128_si256(q0, q1, 0x21));
        last = _mm256_srli_epi16(_mm256_add_epi16(p1, y0), 8);
        q_before = q1;
        // packus pairs the halves; the permute puts the four pairs of pixels back in order.
        __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(y0, last), 0xD8);
        auto* o = reinterpret_cast<__m256i*>(out + x * 4);
        if constexpr (KeepFourth) v = _mm256_blendv_epi8(v, _mm256_loadu_si256(o), fourth);
        _mm256_storeu_si256(o, v);
    }
}

inline __m256i widen4(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// sum_three4 with one register a step.
inline void sum_three8(const std::uint8_t* up, const std::uint8_t* right, const std::uint8_t* down,
                       int count, std::uint16_t* out) {
    for (int x = 0; x < count; x += 4)
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(out + x * 4),
            _mm256_add_epi16(_mm256_add_epi16(widen4(up + x * 4), widen4(right + x * 4)),
                             widen4(down + x * 4)));
}

// The chain four pixels a step, as a policy like ChainSse2.
struct ChainAvx2 {
    using V = __m256i;
    static V start(std::uint32_t left) { return chain_start4(left); }
    static void sum_three(const std::uint8_t* up, const std::uint8_t* right,
                          const std::uint8_t* down, int count, std::uint16_t* out) {
        sum_three8(up, right, down, count, out);
    }
    template <bool KeepFourth>
    static void row(const std::uint16_t* partial, int count, V& last, std::uint8_t* out) {
        chain_row4<KeepFourth>(partial, count, last, out);
    }
};

}  // namespace gfx::blur_lanes

#endif
