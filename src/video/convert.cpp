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

// The plain copy for equal depths. Only the library's memcpy, which on some processors slows
// down many times over when the destination sits 16 bytes off the source's alignment (as the
// virtual card's memory does against the work buffer); the vector loops below do not.
void copy_pixels_memcpy(const std::uint8_t* source, std::uint8_t* destination,
                        std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    std::memcpy(destination, source, std::size_t(pixel_count) * bytes_per_pixel);
}

// A level's converter: its vector loop over as many pixels as it takes whole steps of, which it
// returns, then the plain loop over the rest.
template <std::uint32_t (*kVectorPart)(const std::uint8_t*, std::uint8_t*, std::uint32_t),
          void (*kPlain)(const std::uint8_t*, std::uint8_t*, std::uint32_t, std::uint32_t),
          std::uint32_t kBytesOut>
void vector_then_plain(const std::uint8_t* source, std::uint8_t* destination,
                       std::uint32_t pixel_count, std::uint32_t) {
    const std::uint32_t i = kVectorPart(source, destination, pixel_count);
    kPlain(source + std::size_t(i) * 4, destination + std::size_t(i) * kBytesOut, pixel_count - i,
           kBytesOut);
}

#if SUNRISE_SIMD_SSE2
// Each packs a 32-bit lane's blue, green and red. Blue and red sit in the low bytes of the
// lane's two 16-bit halves, so one multiply-add moves red beside blue; green is shifted in and
// the whole lane moved down once.
inline __m128i pack_with(__m128i p, int red_blue_mask, int red_factor, int green_mask,
                         int green_shift, int final_shift) {
    const __m128i rb = _mm_madd_epi16(_mm_and_si128(p, _mm_set1_epi32(red_blue_mask)),
                                      _mm_set1_epi32(red_factor << 16 | 1));
    const __m128i g = _mm_srli_epi32(_mm_and_si128(p, _mm_set1_epi32(green_mask)), green_shift);
    return _mm_srli_epi32(_mm_or_si128(rb, g), final_shift);
}
inline __m128i pack_565(__m128i p) {
    return pack_with(p, 0x00F800F8, 1 << 11, 0xFC00, 2, 3);
}
inline __m128i pack_555(__m128i p) {
    return pack_with(p, 0x00F800F8, 1 << 10, 0xF800, 3, 3);
}
inline __m128i pack_332(__m128i p) {
    return pack_with(p, 0x00E000E0, 1 << 5, 0xC000, 6, 5);
}

inline __m128i load128(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store128(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

void copy_pixels_sse2(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    const std::size_t bytes = std::size_t(pixel_count) * bytes_per_pixel;
    std::size_t i = 0;
    for (; i + 64 <= bytes; i += 64) {
        const __m128i a = load128(source + i), b = load128(source + i + 16);
        const __m128i c = load128(source + i + 32), d = load128(source + i + 48);
        store128(destination + i, a), store128(destination + i + 16, b);
        store128(destination + i + 32, c), store128(destination + i + 48, d);
    }
    std::memcpy(destination + i, source + i, bytes - i);
}

// The 16-bit lanes stay below 32768 (they are 15 or 16 bits wide, and 16-bit 5:6:5 values pass
// 32767), so a signed pack would saturate them: the pack goes through a sign flip instead.
inline __m128i pack_words(__m128i a, __m128i b) {
    const __m128i flip32 = _mm_set1_epi32(0x8000), flip16 = _mm_set1_epi16(-32768);
    return _mm_xor_si128(_mm_packs_epi32(_mm_sub_epi32(a, flip32), _mm_sub_epi32(b, flip32)),
                         flip16);
}

template <__m128i (*Pack)(__m128i)>
std::uint32_t to_16_sse2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count) {
    std::uint32_t i = 0;
    for (; i + 8 <= pixel_count; i += 8, source += 32, destination += 16)
        store128(destination, pack_words(Pack(load128(source)), Pack(load128(source + 16))));
    return i;
}

std::uint32_t to_8_sse2(const std::uint8_t* source, std::uint8_t* destination,
                        std::uint32_t pixel_count) {
    std::uint32_t i = 0;
    // 3:2:3 values are bytes, so signed packs keep them.
    for (; i + 16 <= pixel_count; i += 16, source += 64, destination += 16) {
        const __m128i ab =
            _mm_packs_epi32(pack_332(load128(source)), pack_332(load128(source + 16)));
        const __m128i cd =
            _mm_packs_epi32(pack_332(load128(source + 32)), pack_332(load128(source + 48)));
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

constexpr PixelConverter convert_32_to_24_sse2 =
    vector_then_plain<to_24_sse2, reference::convert_32_to_24, 3>;
constexpr PixelConverter convert_32_to_16_sse2 =
    vector_then_plain<to_16_sse2<pack_565>, reference::convert_32_to_16, 2>;
constexpr PixelConverter convert_32_to_15_sse2 =
    vector_then_plain<to_16_sse2<pack_555>, reference::convert_32_to_15, 2>;
constexpr PixelConverter convert_32_to_8_sse2 =
    vector_then_plain<to_8_sse2, reference::convert_32_to_8, 1>;
#endif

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

SUNRISE_TARGET_AVX2 void copy_pixels_avx2(const std::uint8_t* source, std::uint8_t* destination,
                                          std::uint32_t pixel_count,
                                          std::uint32_t bytes_per_pixel) {
    const std::size_t bytes = std::size_t(pixel_count) * bytes_per_pixel;
    std::size_t i = 0;
    for (; i + 128 <= bytes; i += 128) {
        const __m256i a = load(source + i), b = load(source + i + 32);
        const __m256i c = load(source + i + 64), d = load(source + i + 96);
        store(destination + i, a), store(destination + i + 32, b);
        store(destination + i + 64, c), store(destination + i + 96, d);
    }
    std::memcpy(destination + i, source + i, bytes - i);
}

constexpr PixelConverter convert_32_to_24_avx2 =
    vector_then_plain<to_24_avx2, reference::convert_32_to_24, 3>;
constexpr PixelConverter convert_32_to_16_avx2 =
    vector_then_plain<to_16_avx2<pack_565>, reference::convert_32_to_16, 2>;
constexpr PixelConverter convert_32_to_15_avx2 =
    vector_then_plain<to_16_avx2<pack_555>, reference::convert_32_to_15, 2>;
constexpr PixelConverter convert_32_to_8_avx2 =
    vector_then_plain<to_8_avx2, reference::convert_32_to_8, 1>;
#endif

}  // namespace

namespace detail {
using base::simd::Versions;
const Versions<PixelConverter> kCopyPixels = {
    .portable = copy_pixels_memcpy,
#if SUNRISE_SIMD_SSE2
    .sse2 = copy_pixels_sse2,
#endif
#if SUNRISE_SIMD_AVX2
    .avx2 = copy_pixels_avx2,
#endif
};
#if SUNRISE_SIMD_AVX2
#define SUNRISE_CONVERTER(name) \
    { reference::name, name##_sse2, name##_avx2 }
#elif SUNRISE_SIMD_SSE2
#define SUNRISE_CONVERTER(name) \
    { reference::name, name##_sse2 }
#else
#define SUNRISE_CONVERTER(name) \
    { reference::name }
#endif
const Versions<PixelConverter> kConvert32To24 = SUNRISE_CONVERTER(convert_32_to_24);
const Versions<PixelConverter> kConvert32To16 = SUNRISE_CONVERTER(convert_32_to_16);
const Versions<PixelConverter> kConvert32To15 = SUNRISE_CONVERTER(convert_32_to_15);
const Versions<PixelConverter> kConvert32To8 = SUNRISE_CONVERTER(convert_32_to_8);
#undef SUNRISE_CONVERTER
}  // namespace detail

void copy_pixels(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixel_count,
                 std::uint32_t bytes_per_pixel) {
    static const PixelConverter chosen = base::simd::pick(detail::kCopyPixels);
    chosen(source, destination, pixel_count, bytes_per_pixel);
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
