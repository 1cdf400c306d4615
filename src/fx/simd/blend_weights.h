// Sixteen weights at a time from distances or along a ramp, for the SSE2 and the AVX2 loops that
// write the blends' weights.
#pragma once

#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include <algorithm>
#include <cstdint>

namespace fx::simd {

// In 16-bit lanes: 2 d lies in 0..510, so an offset beyond -512 or 256 changes no weight, and
// the pack's saturation to bytes is the clamp.
struct DistanceWeights {
    __m128i off;
    bool reversed;

    DistanceWeights(int offset, bool reversed_)
        : off(_mm_set1_epi16(std::int16_t(std::clamp(offset, -512, 256)))), reversed(reversed_) {}

    // The weights of sixteen pixels from their distances.
    [[gnu::always_inline]] __m128i sixteen(const std::uint8_t* distances) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(distances));
        if (reversed) m = _mm_sub_epi8(zero, m);  // (256 - m) mod 256
        const __m128i lo = _mm_unpacklo_epi8(m, zero), hi = _mm_unpackhi_epi8(m, zero);
        return _mm_packus_epi16(_mm_add_epi16(_mm_add_epi16(lo, lo), off),
                                _mm_add_epi16(_mm_add_epi16(hi, hi), off));
    }
};

// Sixteen weights of the ramp from column c on, one byte each: min(c, end) - begin and the ramp
// in 16-bit lanes, both limits first brought into the columns' range, where (begin not being
// negative) they give the same steps; the mod 256 is the low byte.
struct Ramp {
    __m128i first, last, base;

    Ramp(int count, std::uint8_t start, int begin, int end)
        : first(_mm_set1_epi16(std::int16_t(std::min(begin, count + 1)))),
          last(_mm_set1_epi16(std::int16_t(std::clamp(end, -1, count + 1)))),
          base(_mm_set1_epi16(start)) {}

    [[gnu::always_inline]] __m128i eight(__m128i columns) const {
        const __m128i steps =
            _mm_max_epi16(_mm_sub_epi16(_mm_min_epi16(columns, last), first), _mm_setzero_si128());
        return _mm_and_si128(_mm_add_epi16(base, _mm_add_epi16(steps, steps)),
                             _mm_set1_epi16(0xFF));
    }
    [[gnu::always_inline]] __m128i sixteen(int c) const {
        const __m128i columns =
            _mm_add_epi16(_mm_set1_epi16(std::int16_t(c)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
        return _mm_packus_epi16(eight(columns), eight(_mm_add_epi16(columns, _mm_set1_epi16(8))));
    }
};

}  // namespace fx::simd

#endif
