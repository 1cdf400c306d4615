// Colour texture to grey height map: one plain loop, and sixteen pixels a step with SSE2 and AVX2.
#include "gfx/texture_grey.h"

#include <algorithm>

namespace gfx {

namespace {

using base::simd::Level;

#if SUNRISE_SIMD_SSE2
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
#endif

#if SUNRISE_SIMD_AVX2
SUNRISE_TARGET_AVX2 inline __m256i colour_sums8(__m256i p) {
    const __m256i even = _mm256_and_si256(p, _mm256_set1_epi32(0x00FF00FF));
    const __m256i green = _mm256_and_si256(_mm256_srli_epi32(p, 8), _mm256_set1_epi32(0xFF));
    return _mm256_add_epi32(_mm256_madd_epi16(even, _mm256_set1_epi16(1)), green);
}

SUNRISE_TARGET_AVX2 inline __m256i load_sums(const std::uint8_t* p) {
    return colour_sums8(_mm256_load_si256(reinterpret_cast<const __m256i*>(p)));
}

SUNRISE_TARGET_AVX2 void to_grey_avx2(const std::uint8_t* src, std::uint8_t* out) {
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
#endif

void to_grey_at(Level level, const Texture& source, ByteMap& destination) {
#if SUNRISE_SIMD_AVX2
    if (level >= Level::kAvx2) return to_grey_avx2(source.bytes.data(), destination.bytes.data());
#endif
#if SUNRISE_SIMD_SSE2
    if (level >= Level::kSse2) return to_grey_sse2(source.bytes.data(), destination.bytes.data());
#endif
    (void)level;
    reference::texture_to_grey(source, destination);
}

}  // namespace

void texture_to_grey(const Texture& source, ByteMap& destination) {
    to_grey_at(base::simd::best_level(), source, destination);
}

namespace detail {
void texture_to_grey(Level level, const Texture& source, ByteMap& destination) {
    to_grey_at(std::min(level, base::simd::best_level()), source, destination);
}
}  // namespace detail

namespace reference {
void texture_to_grey(const Texture& source, ByteMap& destination) {
    const std::uint8_t* src = source.bytes.data();
    for (std::size_t i = 0; i < ByteMap::kBytes; ++i, src += 4)
        destination.bytes[i] = std::uint8_t((unsigned(src[0]) + src[1] + src[2]) / 3);
}
}  // namespace reference

}  // namespace gfx
