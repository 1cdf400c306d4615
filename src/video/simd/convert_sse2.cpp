// The converters' SSE2 loops: eight to sixteen pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include <cstring>

#include "base/simd/lanes.h"
#include "video/simd/convert.h"
#include "video/simd/convert_kernels.h"

namespace video::simd {

namespace {

using base::simd::Sse2Lanes;

inline __m128i load128(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store128(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The 16-bit lanes stay below 32768 (they are 15 or 16 bits wide, and 16-bit 5:6:5 values pass
// 32767), so a signed pack would saturate them: the pack goes through a sign flip instead.
inline __m128i pack_words(__m128i a, __m128i b) {
    const __m128i flip32 = _mm_set1_epi32(0x8000), flip16 = _mm_set1_epi16(-32768);
    return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(a, flip32), _mm_sub_epi32(b, flip32)),
                         flip16);
}

template <__m128i (*Pack)(__m128i)>
std::uint32_t to_16_words(const std::uint8_t* source, std::uint8_t* destination,
                          std::uint32_t pixel_count) {
    std::uint32_t i = 0;
    for (; i + 8 <= pixel_count; i += 8, source += 32, destination += 16)
        store128(destination, pack_words(Pack(load128(source)), Pack(load128(source + 16))));
    return i;
}

}  // namespace

std::uint32_t to_8_sse2(const std::uint8_t* source, std::uint8_t* destination,
                        std::uint32_t pixel_count) {
    std::uint32_t i = 0;
    // 3:2:3 values are bytes, so signed packs keep them.
    for (; i + 16 <= pixel_count; i += 16, source += 64, destination += 16) {
        const __m128i ab = _mm_packs_epi32(pack_332<Sse2Lanes>(load128(source)),
                                           pack_332<Sse2Lanes>(load128(source + 16)));
        const __m128i cd = _mm_packs_epi32(pack_332<Sse2Lanes>(load128(source + 32)),
                                           pack_332<Sse2Lanes>(load128(source + 48)));
        store128(destination, _mm_packus_epi16(ab, cd));
    }
    return i;
}

std::uint32_t to_24_sse2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count) {
    // Without a byte shuffle: each pixel's fourth byte is masked off and the three colour bytes
    // of four pixels are gathered into 12 bytes by shifts of 64-bit halves. A step writes 16
    // bytes, 4 past its 12, which the next step overwrites, so it runs while 6 pixels remain.
    std::uint32_t i = 0;
    const __m128i low24 = _mm_set_epi32(0, 0x00FFFFFF, 0, 0x00FFFFFF);
    const __m128i high24 = _mm_set_epi32(0x00FFFFFF, 0, 0x00FFFFFF, 0);
    for (; i + 6 <= pixel_count; i += 4, source += 16, destination += 12) {
        const __m128i p = load128(source);
        // Per 64-bit half: pixel 0's 24 bits, then pixel 1's moved down by 8 beside them.
        const __m128i halves =
            _mm_or_si128(_mm_and_si128(p, low24), _mm_srli_epi64(_mm_and_si128(p, high24), 8));
        // Half 0 holds bytes 0..5, half 1 bytes 8..13: the whole vector moved down by 2 bytes
        // puts half 1 at 6..11.
        const __m128i first_six = _mm_set_epi32(0, 0, 0x0000FFFF, -1);
        store128(destination, _mm_or_si128(_mm_and_si128(halves, first_six),
                                           _mm_andnot_si128(first_six, _mm_srli_si128(halves, 2))));
    }
    return i;
}

void copy_pixels_sse2(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    copy_pixels<Sse2Lanes>(source, destination, pixel_count, bytes_per_pixel);
}

std::uint32_t to_16_sse2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count) {
    return to_16_words<pack_565<Sse2Lanes>>(source, destination, pixel_count);
}

std::uint32_t to_15_sse2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count) {
    return to_16_words<pack_555<Sse2Lanes>>(source, destination, pixel_count);
}

}  // namespace video::simd

#endif
