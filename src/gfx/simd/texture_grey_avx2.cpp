// The grey conversion's AVX2 loop: thirty-two pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "gfx/simd/texture_grey.h"
#include "gfx/types.h"

SUNRISE_AVX2_BEGIN

namespace gfx::simd {

namespace {

inline __m256i colour_sums8(__m256i p) {
    const __m256i even = _mm256_and_si256(p, _mm256_set1_epi32(0x00FF00FF));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(0xFF));
    return _mm256_add_epi32(_mm256_madd_epi16(even, _mm256_set1_epi16(1)), green);
}

inline __m256i load_sums(const std::uint8_t* p) {
    return colour_sums8(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)));
}

}  // namespace

void to_grey_avx2(const std::uint8_t* src, std::uint8_t* out) {
    const __m256i third = _mm256_set1_epi16(short(43691));
    // The packs work within each 128-bit half; the permute puts the eight groups of four back in
    // order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (std::size_t i = 0; i < ByteMap::kBytes; i += 32, src += 128) {
        const __m256i ab = _mm256_packs_epi32(load_sums(src), load_sums(src + 32));
        const __m256i cd = _mm256_packs_epi32(load_sums(src + 64), load_sums(src + 96));
        const __m256i lo = _mm256_srli_epi16(_mm256_mulhi_epu16(ab, third), 1);
        const __m256i hi = _mm256_srli_epi16(_mm256_mulhi_epu16(cd, third), 1);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out + i),
                           _mm256_permutevar8x32_epi32(_mm256_packus_epi16(lo, hi), order));
    }
}

}  // namespace gfx::simd

SUNRISE_AVX2_END

#endif
