// The polar maps' AVX2 loop: four depths a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include <cstring>

#include "fx/simd/polar_maps.h"

SUNRISE_AVX2_BEGIN

namespace fx::simd {

// The depths of whole fours of points, as polar_depth computes them: the squares and their sum
// are exact in double, the square root and the quotient rounded once each as there, and the
// conversion rounds to nearest, ties to even, as lrint does. Returns how many it did.
std::size_t depth_bytes_avx2(const std::int16_t* x, std::size_t count, double row,
                             std::int16_t depth_constant, PolarBytes* out) {
    const __m256d fy = _mm256_set1_pd(row);
    const __m256d fy2 = _mm256_mul_pd(fy, fy);
    const __m256d k = _mm256_set1_pd(double(depth_constant));
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::int64_t four;
        std::memcpy(&four, x + i, 8);
        const __m256d fx = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_cvtsi64_si128(four)));
        const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(fx, fx), fy2));
        const __m128i depth = _mm256_cvtpd_epi32(depth_constant != 0 ? _mm256_div_pd(k, r) : r);
        alignas(16) std::int32_t d[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(d), depth);
        for (int lane = 0; lane < 4; ++lane) out[i + lane].depth = std::uint8_t(d[lane]);
    }
    return i;
}

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
