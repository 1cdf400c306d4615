// The converters' AVX2 loops: eight to thirty-two pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include <cstddef>
#include <cstring>

#include "base/simd/lanes.h"
#include "video/simd/convert.h"

SUNRISE_AVX2_BEGIN

#include "base/simd/lanes_avx2.h"
#include "video/simd/convert_kernels.h"

namespace video::simd {

namespace {

using base::simd::Avx2Lanes;

inline __m256i load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
inline void store(std::uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

template <__m256i (*Pack)(__m256i)>
std::uint32_t to_16_packed(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint32_t pixel_count) {
    std::uint32_t i = 0;
    for (; i + 16 <= pixel_count; i += 16, source += 64, destination += 32) {
        // packus works within each 128-bit half; the permute puts the four quarters in order.
        const __m256i words = _mm256_packus_epi32(Pack(load(source)), Pack(load(source + 32)));
        store(destination, _mm256_permute4x64_epi64(words, 0xD8));
    }
    return i;
}

}  // namespace

std::uint32_t to_8_avx2(const std::uint8_t* source, std::uint8_t* destination,
                        std::uint32_t pixel_count) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::uint32_t i = 0;
    for (; i + 32 <= pixel_count; i += 32, source += 128, destination += 32) {
        const __m256i ab = _mm256_packus_epi32(pack_332<Avx2Lanes>(load(source)),
                                               pack_332<Avx2Lanes>(load(source + 32)));
        const __m256i cd = _mm256_packus_epi32(pack_332<Avx2Lanes>(load(source + 64)),
                                               pack_332<Avx2Lanes>(load(source + 96)));
        store(destination, _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), order));
    }
    return i;
}

std::uint32_t to_24_avx2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count) {
    // Each half keeps blue, green, red of its four pixels in its first twelve bytes; the
    // permute joins them into 24 bytes. Every store writes 32 bytes, the last 8 of which the
    // next step overwrites, so a step is taken only while 11 pixels remain.
    const __m256i drop = _mm256_setr_epi8(0, 1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1, 0,
                                          1, 2, 4, 5, 6, 8, 9, 10, 12, 13, 14, -1, -1, -1, -1);
    const __m256i join = _mm256_setr_epi32(0, 1, 2, 4, 5, 6, 3, 7);
    std::uint32_t i = 0;
    for (; i + 11 <= pixel_count; i += 8, source += 32, destination += 24)
        store(destination,
              _mm256_permutevar8x32_epi32(_mm256_shuffle_epi8(load(source), drop), join));
    return i;
}

void copy_pixels_avx2(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    copy_pixels<Avx2Lanes>(source, destination, pixel_count, bytes_per_pixel);
}

std::uint32_t to_16_avx2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count) {
    return to_16_packed<pack_565<Avx2Lanes>>(source, destination, pixel_count);
}

std::uint32_t to_15_avx2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count) {
    return to_16_packed<pack_555<Avx2Lanes>>(source, destination, pixel_count);
}

}  // namespace video::simd

SUNRISE_AVX2_END

#endif
