// The turned texture's SSE2 row step, inline in its plain loop (rotozoom.cpp): a call per row
// measured slower.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

namespace fx::simd {

// Eight texels a step, their coordinates in 16-bit lanes, which wrap as the single steps
// do; returns the pixels done. (Joining four texels for one store, or an AVX2 gather, was no
// faster here.)
inline int row_sse2(const std::uint8_t* tex, std::uint8_t* out, std::uint16_t u, std::uint16_t v,
                    std::uint16_t du, std::uint16_t dv, int width) {
    const __m128i ramp = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    const __m128i step_u = _mm_set1_epi16(std::int16_t(du * 8)),
                  step_v = _mm_set1_epi16(std::int16_t(dv * 8));
    const __m128i high = _mm_set1_epi16(std::int16_t(0xFF00));
    __m128i lu = _mm_add_epi16(_mm_set1_epi16(std::int16_t(u)),
                               _mm_mullo_epi16(ramp, _mm_set1_epi16(std::int16_t(du))));
    __m128i lv = _mm_add_epi16(_mm_set1_epi16(std::int16_t(v)),
                               _mm_mullo_epi16(ramp, _mm_set1_epi16(std::int16_t(dv))));
    int x = 0;
    for (; x + 8 <= width; x += 8) {
        const __m128i index = _mm_or_si128(_mm_and_si128(lv, high), _mm_srli_epi16(lu, 8));
        lu = _mm_add_epi16(lu, step_u);
        lv = _mm_add_epi16(lv, step_v);
        const std::uint64_t a = std::uint64_t(_mm_cvtsi128_si64(index));
        const std::uint64_t b = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
        const std::uint64_t at[8] = {a & 0xFFFF, (a >> 16) & 0xFFFF, (a >> 32) & 0xFFFF, a >> 48,
                                     b & 0xFFFF, (b >> 16) & 0xFFFF, (b >> 32) & 0xFFFF, b >> 48};
        for (int k = 0; k < 8; ++k) std::memcpy(out + 4 * k, tex + at[k] * 4, 4);
        out += 32;
    }
    return x;
}

}  // namespace fx::simd

#endif
