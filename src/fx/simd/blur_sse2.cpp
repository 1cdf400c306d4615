// The screen blurs' SSE2 loops: four pixels a step, the in-place chain two pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "fx/simd/blur.h"
#include "gfx/simd/blur_lanes_sse2.h"
#include "gfx/types.h"

namespace fx::simd {

namespace {

constexpr int kScreenW = gfx::ScreenBuffer::kWidth;
constexpr int kLastRow = int(gfx::ScreenBuffer::kPixels) - kScreenW;  // first pixel of row 199

using gfx::load_pixel;
using namespace gfx::blur_lanes;

// Sixteen bytes (four inner pixels) of the masked blur between separate buffers. Every case's
// value is computed for every byte and the count picks one; division by 3 is a multiplication by
// 43691 / 2^17, exact for sums up to 765.
__m128i masked4(const std::uint8_t* s, const std::uint8_t* k) {
    constexpr int up = -kScreenW * 4, left = -4, right = 4, down = kScreenW * 4;
    const __m128i zero = _mm_setzero_si128();
    const __m128i own_key = load16(k);
    const __m128i offsets_key[4] = {load16(k + up), load16(k + left), load16(k + right),
                                    load16(k + down)};
    const __m128i offsets_src[4] = {load16(s + up), load16(s + left), load16(s + right),
                                    load16(s + down)};
    __m128i count = zero;  // minus the number of accepted neighbours, per byte
    __m128i sum_lo = zero, sum_hi = zero, all_lo = zero, all_hi = zero;
    for (int n = 0; n < 4; ++n) {
        const __m128i accepted = _mm_cmpgt_epi8(offsets_key[n], own_key);  // signed bytes
        count = _mm_add_epi8(count, accepted);
        const __m128i taken = _mm_and_si128(offsets_src[n], accepted);
        sum_lo = _mm_add_epi16(sum_lo, _mm_unpacklo_epi8(taken, zero));
        sum_hi = _mm_add_epi16(sum_hi, _mm_unpackhi_epi8(taken, zero));
        all_lo = _mm_add_epi16(all_lo, _mm_unpacklo_epi8(offsets_src[n], zero));
        all_hi = _mm_add_epi16(all_hi, _mm_unpackhi_epi8(offsets_src[n], zero));
    }
    const __m128i own = load16(s);
    const __m128i third = _mm_set1_epi16(short(43691));
    // Counts 0 and 4 share (all four) >> 2.
    const __m128i by4 = _mm_packus_epi16(_mm_srli_epi16(all_lo, 2), _mm_srli_epi16(all_hi, 2));
    const __m128i with_own =
        _mm_packus_epi16(_mm_srli_epi16(_mm_add_epi16(sum_lo, _mm_unpacklo_epi8(own, zero)), 1),
                         _mm_srli_epi16(_mm_add_epi16(sum_hi, _mm_unpackhi_epi8(own, zero)), 1));
    const __m128i by2 = _mm_packus_epi16(_mm_srli_epi16(sum_lo, 1), _mm_srli_epi16(sum_hi, 1));
    const __m128i by3 = _mm_packus_epi16(_mm_srli_epi16(_mm_mulhi_epu16(sum_lo, third), 1),
                                         _mm_srli_epi16(_mm_mulhi_epu16(sum_hi, third), 1));
    const __m128i is1 = _mm_cmpeq_epi8(count, _mm_set1_epi8(-1));
    const __m128i is2 = _mm_cmpeq_epi8(count, _mm_set1_epi8(-2));
    const __m128i is3 = _mm_cmpeq_epi8(count, _mm_set1_epi8(-3));
    __m128i v = _mm_andnot_si128(_mm_or_si128(_mm_or_si128(is1, is2), is3), by4);
    v = _mm_or_si128(v, _mm_and_si128(is1, with_own));
    v = _mm_or_si128(v, _mm_and_si128(is2, by2));
    return _mm_or_si128(v, _mm_and_si128(is3, by3));
}

}  // namespace

// The inner rows of the in-place blur, the chain several pixels a step (see blur_lanes.h).
void blur_in_place_rows_sse2(std::uint8_t* d) {
    constexpr int W = kScreenW;
    alignas(32) std::uint16_t room[(kHistory + 3 + W) * 4];
    std::uint16_t* partial = room + (kHistory + 3) * 4;  // whole registers from partial on
    const std::uint32_t left = load_pixel(d + (W - 1) * 4);
    start_chain(partial, left);
    __m128i last = chain_start2(left);
    for (int p0 = W; p0 < kLastRow; p0 += W) {
        std::uint8_t* row = d + p0 * 4;
        sum_three4(row - W * 4, row + 4, row + W * 4, W, partial);
        chain_row2<true>(partial, W, last, row);
        continue_chain(partial, W);
    }
}

void plain_span_sse2(const std::uint8_t* s, std::uint8_t* d, int from, int to) {
    constexpr int W = kScreenW;
    const __m128i fourth = _mm_set1_epi32(int(~kColour));
    for (int p = from; p < to; p += 4) {
        const std::uint8_t* q = s + p * 4;
        __m128i v = average4x4(load16(q - W * 4), load16(q - 4), load16(q + 4), load16(q + W * 4));
        __m128i old = load16(d + p * 4);
        store16(d + p * 4, _mm_or_si128(_mm_andnot_si128(fourth, v), _mm_and_si128(fourth, old)));
    }
}

void masked_span_sse2(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                      int to) {
    const __m128i fourth = _mm_set1_epi32(int(~kColour));
    for (int p = from; p < to; p += 4) {
        const int o = p * 4;
        const __m128i v = masked4(s + o, k + o), old = load16(d + o);
        store16(d + o, _mm_or_si128(_mm_andnot_si128(fourth, v), _mm_and_si128(fourth, old)));
    }
}

}  // namespace fx::simd

#endif
