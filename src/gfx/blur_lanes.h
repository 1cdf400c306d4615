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

// A pixel's four bytes in four 16-bit lanes.
inline __m128i widen(std::uint32_t pixel) {
    return _mm_unpacklo_epi8(_mm_cvtsi32_si128(int(pixel)), _mm_setzero_si128());
}

#endif

// ---- The in-place chain, several pixels a step ----
// In place, y_x = (a_x + y_(x-1)) >> 2 per channel, where a_x is the sum of the three neighbours
// that do not wait for the chain (above, right, below). Because floor((m + floor(n / 4)) / 4) =
// floor((4 m + n) / 16) for whole numbers, the same values follow exactly from
//     y_x = (4 a_x + a_(x-1) + y_(x-2)) >> 4
//     y_x = (64 a_x + 16 a_(x-1) + 4 a_(x-2) + a_(x-3) + y_(x-4)) >> 8
// so that two or four pixels advance at once. With a_x <= 765 every sum stays below 65536.
// A chain that starts from a known left neighbour L is given the history a_(-1) = 4 L, with every
// earlier a and y 0, and y_(-1) = L: the formulas then give y_0 = (a_0 + L) >> 2 and go on.
//
// The partial sums of a row lie in 16-bit lanes, four per pixel, with room for five pixels of
// history in front (partial[-20] onwards).
inline constexpr int kHistory = 5;

// Sets the history of a chain that starts from the known left neighbour `left`.
inline void start_chain(std::uint16_t* partial, std::uint32_t left) {
    for (int i = -kHistory * 4; i < 0; ++i) partial[i] = 0;
    for (int c = 0; c < 4; ++c) partial[-4 + c] = std::uint16_t(4 * ((left >> (8 * c)) & 0xFF));
}
// Carries the last pixels of a row of `count` into the history of the next row's chain.
inline void continue_chain(std::uint16_t* partial, int count) {
    for (int i = -kHistory * 4; i < 0; ++i) partial[i] = partial[count * 4 + i];
}

#if SUNRISE_SIMD_SSE2
// The chain's last four outputs, (y_(x-4), y_(x-3)) and (y_(x-2), y_(x-1)), for a chain started
// from `left`.
struct ChainTail {
    __m128i older, newer;
};
inline ChainTail chain_start2(std::uint32_t left) {
    return {_mm_setzero_si128(), _mm_slli_si128(widen(left), 8)};
}

// q_x = 4 a_x + a_(x-1) for the two pixels from x.
inline __m128i pair_q(const std::uint16_t* partial, int x) {
    return _mm_add_epi16(
        _mm_slli_epi16(_mm_load_si128(reinterpret_cast<const __m128i*>(partial + x * 4)), 2),
        _mm_loadu_si128(reinterpret_cast<const __m128i*>(partial + x * 4 - 4)));
}

// `count` pixels (a multiple of 4) of the chain from partial sums with their history, four a
// step as two chains of pairs side by side: y_x = (16 q_x + q_(x-2) + y_(x-4)) >> 8, so that each
// pair waits only for the pair four pixels back. `last` is left at the row's last four. Each four
// pixels are stored whole, or, KeepFourth, with the fourth bytes `out` held before.
template <bool KeepFourth>
inline void chain_row2(const std::uint16_t* partial, int count, ChainTail& last,
                       std::uint8_t* out) {
    const __m128i fourth = _mm_set1_epi32(int(~kColour));
    __m128i q_before = pair_q(partial, -2);
    for (int x = 0; x < count; x += 4) {
        const __m128i q0 = pair_q(partial, x), q1 = pair_q(partial, x + 2);
        const __m128i y0 = _mm_srli_epi16(
            _mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(q0, 4), q_before), last.older), 8);
        const __m128i y1 =
            _mm_srli_epi16(_mm_add_epi16(_mm_add_epi16(_mm_slli_epi16(q1, 4), q0), last.newer), 8);
        last = {y0, y1};
        q_before = q1;
        __m128i v = _mm_packus_epi16(y0, y1);
        if constexpr (KeepFourth)
            v = _mm_or_si128(_mm_andnot_si128(fourth, v),
                             _mm_and_si128(fourth, load16(out + x * 4)));
        store16(out + x * 4, v);
    }
}

// The partial sums above + right + below of `count` pixels (a multiple of 4), four at a time.
inline void sum_three4(const std::uint8_t* up, const std::uint8_t* right, const std::uint8_t* down,
                       int count, std::uint16_t* out) {
    const __m128i zero = _mm_setzero_si128();
    for (int x = 0; x < count; x += 4) {
        const __m128i u = load16(up + x * 4), r = load16(right + x * 4), d = load16(down + x * 4);
        const __m128i lo =
            _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(u, zero), _mm_unpacklo_epi8(r, zero)),
                          _mm_unpacklo_epi8(d, zero));
        const __m128i hi =
            _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(u, zero), _mm_unpackhi_epi8(r, zero)),
                          _mm_unpackhi_epi8(d, zero));
        _mm_store_si128(reinterpret_cast<__m128i*>(out + x * 4), lo);
        _mm_store_si128(reinterpret_cast<__m128i*>(out + x * 4 + 8), hi);
    }
}
#endif

#if SUNRISE_SIMD_AVX2
// The same four pixels a step: (y_(x-4) .. y_(x-1)) in one register.
SUNRISE_TARGET_AVX2 inline __m256i chain_start4(std::uint32_t left) {
    return _mm256_inserti128_si256(_mm256_setzero_si256(), _mm_slli_si128(widen(left), 8), 1);
}

// q_x = 4 a_x + a_(x-1) for the four pixels from x.
SUNRISE_TARGET_AVX2 inline __m256i quad_q(const std::uint16_t* partial, int x) {
    return _mm256_add_epi16(
        _mm256_slli_epi16(_mm256_load_si256(reinterpret_cast<const __m256i*>(partial + x * 4)), 2),
        _mm256_loadu_si256(reinterpret_cast<const __m256i*>(partial + x * 4 - 4)));
}

// `count` pixels (a multiple of 8): y_x = (16 q_x + q_(x-2) + y_(x-4)) >> 8.
template <bool KeepFourth>
SUNRISE_TARGET_AVX2 inline void chain_row4(const std::uint16_t* partial, int count, __m256i& last,
                                           std::uint8_t* out) {
    const __m256i fourth = _mm256_set1_epi32(int(~kColour));
    __m256i q_before = quad_q(partial, -4);
    for (int x = 0; x < count; x += 8) {
        const __m256i q0 = quad_q(partial, x);
        const __m256i p0 = _mm256_add_epi16(_mm256_slli_epi16(q0, 4),
                                            _mm256_permute2x128_si256(q_before, q0, 0x21));
        const __m256i y0 = _mm256_srli_epi16(_mm256_add_epi16(p0, last), 8);
        const __m256i q1 = quad_q(partial, x + 4);
        const __m256i p1 =
            _mm256_add_epi16(_mm256_slli_epi16(q1, 4), _mm256_permute2x128_si256(q0, q1, 0x21));
        last = _mm256_srli_epi16(_mm256_add_epi16(p1, y0), 8);
        q_before = q1;
        // packus pairs the halves; the permute puts the four pairs of pixels back in order.
        __m256i v = _mm256_permute4x64_epi64(_mm256_packus_epi16(y0, last), 0xD8);
        auto* o = reinterpret_cast<__m256i*>(out + x * 4);
        if constexpr (KeepFourth) v = _mm256_blendv_epi8(v, _mm256_loadu_si256(o), fourth);
        _mm256_storeu_si256(o, v);
    }
}

SUNRISE_TARGET_AVX2 inline __m256i widen4(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi16(_mm_loadu_si128(reinterpret_cast<const __m128i*>(p)));
}

// sum_three4 with one register a step.
SUNRISE_TARGET_AVX2 inline void sum_three8(const std::uint8_t* up, const std::uint8_t* right,
                                           const std::uint8_t* down, int count,
                                           std::uint16_t* out) {
    for (int x = 0; x < count; x += 4)
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(out + x * 4),
            _mm256_add_epi16(_mm256_add_epi16(widen4(up + x * 4), widen4(right + x * 4)),
                             widen4(down + x * 4)));
}
#endif

}  // namespace gfx::blur_lanes
