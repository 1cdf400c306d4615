// Pixel converters: the plain reference loops, the word-at-a-time loops the presentation uses, and
// the converter table.
#include "video/convert.h"

#include <cstring>

namespace video {

namespace reference {

void copy_pixels(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixel_count,
                 std::uint32_t bytes_per_pixel) {
    const std::uint32_t bytes = pixel_count * bytes_per_pixel;
    for (std::uint32_t i = 0; i < bytes; ++i) destination[i] = source[i];
}

void convert_32_to_24(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4, destination += 3) {
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
    }
}

void convert_32_to_16(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4, destination += 2) {
        const unsigned b = source[0], g = source[1], r = source[2];
        const unsigned v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        destination[0] = std::uint8_t(v);
        destination[1] = std::uint8_t(v >> 8);
    }
}

void convert_32_to_15(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4, destination += 2) {
        const unsigned b = source[0], g = source[1], r = source[2];
        const unsigned v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        destination[0] = std::uint8_t(v);
        destination[1] = std::uint8_t(v >> 8);
    }
}

void convert_32_to_8(const std::uint8_t* source, std::uint8_t* destination,
                     std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4) {
        const unsigned b = source[0], g = source[1], r = source[2];
        destination[i] = std::uint8_t((r >> 5) << 5 | (g >> 6) << 3 | (b >> 5));
    }
}

}  // namespace reference

namespace {

#if SUNRISE_SIMD_AVX2
// Whole-frame loops with eight to thirty-two pixels a step; the reference loops finish the
// few pixels a step leaves over.

// Each packs a 32-bit lane's blue, green and red. Blue and red sit in the low bytes of the
// lane's two 16-bit halves, so one multiply-add moves red beside blue; green is shifted in and
// the whole lane moved down once.
SUNRISE_TARGET_AVX2 inline __m256i pack_with(__m256i p, int red_blue_mask, int red_factor,
                                             int green_mask, int green_shift, int final_shift) {
    const __m256i rb = _mm256_madd_epi16(_mm256_and_si256(p, _mm256_set1_epi32(red_blue_mask)),
                                         _mm256_set1_epi32(red_factor << 16 | 1));
    const __m256i g =
        _mm256_srli_epi32(_mm256_and_si256(p, _mm256_set1_epi32(green_mask)), green_shift);
    return _mm256_srli_epi32(_mm256_or_si256(rb, g), final_shift);
}

// 5:6:5: red << 11 beside blue's top five bits, green's six bits at 8-13, all down by 3.
SUNRISE_TARGET_AVX2 inline __m256i pack_565(__m256i p) {
    return pack_with(p, 0x00F800F8, 1 << 11, 0xFC00, 2, 3);
}
// 5:5:5: red << 10, green's five bits at 8-12, all down by 3.
SUNRISE_TARGET_AVX2 inline __m256i pack_555(__m256i p) {
    return pack_with(p, 0x00F800F8, 1 << 10, 0xF800, 3, 3);
}
// 3:2:3: red << 5 beside blue's top three bits, green's two bits at 8-9, all down by 5.
SUNRISE_TARGET_AVX2 inline __m256i pack_332(__m256i p) {
    return pack_with(p, 0x00E000E0, 1 << 5, 0xC000, 6, 5);
}

SUNRISE_TARGET_AVX2 inline __m256i load(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
SUNRISE_TARGET_AVX2 inline void store(std::uint8_t* p, __m256i v) {
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(p), v);
}

template <__m256i (*Pack)(__m256i)>
SUNRISE_TARGET_AVX2 std::uint32_t to_16_avx2(const std::uint8_t* source, std::uint8_t* destination,
                                             std::uint32_t pixel_count) {
    std::uint32_t i = 0;
    for (; i + 16 <= pixel_count; i += 16, source += 64, destination += 32) {
        // packus works within each 128-bit half; the permute puts the four quarters in order.
        const __m256i words = _mm256_packus_epi32(Pack(load(source)), Pack(load(source + 32)));
        store(destination, _mm256_permute4x64_epi64(words, 0xD8));
    }
    return i;
}

SUNRISE_TARGET_AVX2 std::uint32_t to_8_avx2(const std::uint8_t* source, std::uint8_t* destination,
                                            std::uint32_t pixel_count) {
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    std::uint32_t i = 0;
    for (; i + 32 <= pixel_count; i += 32, source += 128, destination += 32) {
        const __m256i ab = _mm256_packus_epi32(pack_332(load(source)), pack_332(load(source + 32)));
        const __m256i cd =
            _mm256_packus_epi32(pack_332(load(source + 64)), pack_332(load(source + 96)));
        store(destination, _mm256_permutevar8x32_epi32(_mm256_packus_epi16(ab, cd), order));
    }
    return i;
}

SUNRISE_TARGET_AVX2 std::uint32_t to_24_avx2(const std::uint8_t* source, std::uint8_t* destination,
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

void convert_32_to_24_avx2(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint32_t pixel_count, std::uint32_t) {
    const std::uint32_t i = to_24_avx2(source, destination, pixel_count);
    reference::convert_32_to_24(source + std::size_t(i) * 4, destination + std::size_t(i) * 3,
                                pixel_count - i, 3);
}

void convert_32_to_16_avx2(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint32_t pixel_count, std::uint32_t) {
    const std::uint32_t i = to_16_avx2<pack_565>(source, destination, pixel_count);
    reference::convert_32_to_16(source + std::size_t(i) * 4, destination + std::size_t(i) * 2,
                                pixel_count - i, 2);
}

void convert_32_to_15_avx2(const std::uint8_t* source, std::uint8_t* destination,
                           std::uint32_t pixel_count, std::uint32_t) {
    const std::uint32_t i = to_16_avx2<pack_555>(source, destination, pixel_count);
    reference::convert_32_to_15(source + std::size_t(i) * 4, destination + std::size_t(i) * 2,
                                pixel_count - i, 2);
}

void convert_32_to_8_avx2(const std::uint8_t* source, std::uint8_t* destination,
                          std::uint32_t pixel_count, std::uint32_t) {
    const std::uint32_t i = to_8_avx2(source, destination, pixel_count);
    reference::convert_32_to_8(source + std::size_t(i) * 4, destination + std::size_t(i),
                               pixel_count - i, 1);
}
#endif

}  // namespace

namespace detail {
// Without AVX2 the plain loops run, SSE2 or not.
using base::simd::Versions;
#if SUNRISE_SIMD_AVX2
const Versions<PixelConverter> kConvert32To24 = {reference::convert_32_to_24, nullptr,
                                                 convert_32_to_24_avx2};
const Versions<PixelConverter> kConvert32To16 = {reference::convert_32_to_16, nullptr,
                                                 convert_32_to_16_avx2};
const Versions<PixelConverter> kConvert32To15 = {reference::convert_32_to_15, nullptr,
                                                 convert_32_to_15_avx2};
const Versions<PixelConverter> kConvert32To8 = {reference::convert_32_to_8, nullptr,
                                                convert_32_to_8_avx2};
#else
const Versions<PixelConverter> kConvert32To24 = {reference::convert_32_to_24};
const Versions<PixelConverter> kConvert32To16 = {reference::convert_32_to_16};
const Versions<PixelConverter> kConvert32To15 = {reference::convert_32_to_15};
const Versions<PixelConverter> kConvert32To8 = {reference::convert_32_to_8};
#endif
}  // namespace detail

void copy_pixels(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixel_count,
                 std::uint32_t bytes_per_pixel) {
    std::memcpy(destination, source, std::size_t(pixel_count) * bytes_per_pixel);
}

void convert_32_to_24(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    static const PixelConverter chosen = base::simd::pick(detail::kConvert32To24);
    chosen(source, destination, pixel_count, bytes_per_pixel);
}

void convert_32_to_16(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    static const PixelConverter chosen = base::simd::pick(detail::kConvert32To16);
    chosen(source, destination, pixel_count, bytes_per_pixel);
}

void convert_32_to_15(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    static const PixelConverter chosen = base::simd::pick(detail::kConvert32To15);
    chosen(source, destination, pixel_count, bytes_per_pixel);
}

void convert_32_to_8(const std::uint8_t* source, std::uint8_t* destination,
                     std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    static const PixelConverter chosen = base::simd::pick(detail::kConvert32To8);
    chosen(source, destination, pixel_count, bytes_per_pixel);
}

int depth_position(int depth) {
    switch (depth) {
        case 32:
            return 0;
        case 24:
            return 1;
        case 16:
            return 2;
        case 15:
            return 3;
        default:
            return 4;
    }
}

PixelConverter select_converter(int work_depth, int display_depth) {
    const int from = depth_position(work_depth);
    const int to = depth_position(display_depth);
    if (from == to) return copy_pixels;
    // Only the row of a 32-bit work buffer is filled: this program's work depth is always 32.
    static constexpr PixelConverter kTable[5][5] = {
        {nullptr, convert_32_to_24, convert_32_to_16, convert_32_to_15, convert_32_to_8},
        {},
        {},
        {},
        {}};
    return kTable[from][to];
}

}  // namespace video
