// Four-neighbour averages of whole pixels, shared by the texture and the screen blurs.
#pragma once

#include <cstdint>

#include "base/simd.h"

namespace gfx::blur_lanes {

// All four channels of a pixel at once: bytes 0 and 2 in one pair of 16-bit lanes, 1 and 3 in
// the other, so sums of four bytes (at most 1020) never carry into the next channel.
constexpr std::uint32_t kEven = 0x00FF00FF;

inline std::uint32_t average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t lo = (a & kEven) + (b & kEven) + (c & kEven) + (d & kEven);
    std::uint32_t hi =
        ((a >> 8) & kEven) + ((b >> 8) & kEven) + ((c >> 8) & kEven) + ((d >> 8) & kEven);
    return ((lo >> 2) & kEven) | (((hi >> 2) & kEven) << 8);
}

inline std::uint32_t average2(std::uint32_t a, std::uint32_t b) {
    std::uint32_t lo = (a & kEven) + (b & kEven);
    std::uint32_t hi = ((a >> 8) & kEven) + ((b >> 8) & kEven);
    return ((lo >> 1) & kEven) | (((hi >> 1) & kEven) << 8);
}

// Screen blurs write blue, green and red and keep whatever fourth byte the destination had.
constexpr std::uint32_t kColour = 0x00FFFFFF;
inline std::uint32_t merge_colour(std::uint32_t colour, std::uint32_t old) {
    return (colour & kColour) | (old & ~kColour);
}

#if SUNRISE_SIMD_SSE2

// Sixteen bytes (four pixels) of four-neighbour average, channel by channel.
inline __m128i average4x4(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo =
        _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                      _mm_add_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)));
    __m128i hi =
        _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                      _mm_add_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2));
}

inline __m128i load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
inline void store16(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// The in-place blurs are a serial chain: the value just written is the next pixel's left
// neighbour. Only that one addition has to wait, so the other three neighbours of a whole row are
// summed first (they are final or untouched before the row starts), and the chain itself is one
// 16-bit add and one shift per pixel, all channels at once.
inline __m128i widen(std::uint32_t pixel) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), _mm_setzero_si128());
}
inline __m128i widen2(const std::uint8_t* p) {
    return _mm_unpacklo_epi8(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)),
                             _mm_setzero_si128());
}
inline std::uint32_t narrow(__m128i lanes) {
    return std::uint32_t(_mm_cvtsi128_si32(_mm_packus_epi16(lanes, lanes)));
}

// Sums above + right + below for `count` pixels (even) into 16-bit lanes, four per pixel.
inline void sum_three(const std::uint8_t* up, const std::uint8_t* right, const std::uint8_t* down,
                      int count, std::uint16_t* out) {
    for (int x = 0; x < count; x += 2) {
        const __m128i sum = _mm_add_epi16(_mm_add_epi16(widen2(up + x * 4), widen2(right + x * 4)),
                                          widen2(down + x * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4), sum);
    }
}

#endif

}  // namespace gfx::blur_lanes
