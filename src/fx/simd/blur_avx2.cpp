// The screen blurs' AVX2 loops: eight pixels a step, the in-place chain four pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "fx/simd/blur.h"
#include "gfx/simd/blur_lanes_sse2.h"
#include "gfx/types.h"

SUNRISE_AVX2_BEGIN

#include "gfx/simd/blur_lanes_avx2.h"

namespace fx::simd {

namespace {

constexpr int kScreenW = gfx::ScreenBuffer::kWidth;
constexpr int kLastRow = int(gfx::ScreenBuffer::kPixels) - kScreenW;  // first pixel of row 199

using gfx::load_pixel;
using namespace gfx::blur_lanes;

// The same two blurs eight pixels at a time. Every instruction works within each 128-bit half, so
// the halves are the SSE2 loops' steps side by side.
inline __m256i load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

inline __m256i average8(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero)),
        _mm256_add_epi16(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero)));
    const __m256i hi = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero)),
        _mm256_add_epi16(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero)));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 2), _mm256_srli_epi16(hi, 2));
}

__m256i masked8(const std::uint8_t* s, const std::uint8_t* k) {
    constexpr int up = -kScreenW * 4, left = -4, right = 4, down = kScreenW * 4;
    const __m256i zero = _mm256_setzero_si256();
    const __m256i own_key = load32(k);
    const int offsets[4] = {up, left, right, down};
    __m256i count = zero;  // minus the number of accepted neighbours, per byte
    __m256i sum_lo = zero, sum_hi = zero, all_lo = zero, all_hi = zero;
    for (int offset : offsets) {
        const __m256i src = load32(s + offset);
        const __m256i accepted = _mm256_cmpgt_epi8(load32(k + offset), own_key);  // signed
        count = _mm256_add_epi8(count, accepted);
        const __m256i taken = _mm256_and_si256(src, accepted);
        sum_lo = _mm256_add_epi16(sum_lo, _mm256_unpacklo_epi8(taken, zero));
        sum_hi = _mm256_add_epi16(sum_hi, _mm256_unpackhi_epi8(taken, zero));
        all_lo = _mm256_add_epi16(all_lo, _mm256_unpacklo_epi8(src, zero));
        all_hi = _mm256_add_epi16(all_hi, _mm256_unpackhi_epi8(src, zero));
    }
    const __m256i own = load32(s);
    const __m256i third = _mm256_set1_epi16(short(43691));
    const __m256i by4 =
        _mm256_packus_epi16(_mm256_srli_epi16(all_lo, 2), _mm256_srli_epi16(all_hi, 2));
    const __m256i with_own = _mm256_packus_epi16(
        _mm256_srli_epi16(_mm256_add_epi16(sum_lo, _mm256_unpacklo_epi8(own, zero)), 1),
        _mm256_srli_epi16(_mm256_add_epi16(sum_hi, _mm256_unpackhi_epi8(own, zero)), 1));
    const __m256i by2 =
        _mm256_packus_epi16(_mm256_srli_epi16(sum_lo, 1), _mm256_srli_epi16(sum_hi, 1));
    const __m256i by3 =
        _mm256_packus_epi16(_mm256_srli_epi16(_mm256_mulhi_epu16(sum_lo, third), 1),
                            _mm256_srli_epi16(_mm256_mulhi_epu16(sum_hi, third), 1));
    const __m256i is1 = _mm256_cmpeq_epi8(count, _mm256_set1_epi8(-1));
    const __m256i is2 = _mm256_cmpeq_epi8(count, _mm256_set1_epi8(-2));
    const __m256i is3 = _mm256_cmpeq_epi8(count, _mm256_set1_epi8(-3));
    __m256i v = _mm256_andnot_si256(_mm256_or_si256(_mm256_or_si256(is1, is2), is3), by4);
    v = _mm256_or_si256(v, _mm256_and_si256(is1, with_own));
    v = _mm256_or_si256(v, _mm256_and_si256(is2, by2));
    return _mm256_or_si256(v, _mm256_and_si256(is3, by3));
}

}  // namespace

void blur_in_place_rows_avx2(std::uint8_t* d) {
    constexpr int W = kScreenW;
    alignas(32) std::uint16_t room[(kHistory + 3 + W) * 4];
    std::uint16_t* partial = room + (kHistory + 3) * 4;
    const std::uint32_t left = load_pixel(d + (W - 1) * 4);
    start_chain(partial, left);
    __m256i last = chain_start4(left);
    for (int p0 = W; p0 < kLastRow; p0 += W) {
        std::uint8_t* row = d + p0 * 4;
        sum_three8(row - W * 4, row + 4, row + W * 4, W, partial);
        chain_row4<true>(partial, W, last, row);
        continue_chain(partial, W);
    }
}

// [from, to) a multiple of 8 long: the blurs' rows and the 63360 inner pixels are.
void plain_span_avx2(const std::uint8_t* s, std::uint8_t* d, int from, int to) {
    constexpr int W = kScreenW;
    const __m256i fourth = _mm256_set1_epi32(int(~kColour));
    for (int p = from; p < to; p += 8) {
        const std::uint8_t* q = s + p * 4;
        const __m256i v =
            average8(load32(q - W * 4), load32(q - 4), load32(q + 4), load32(q + W * 4));
        auto* o = reinterpret_cast<__m256i*>(d + p * 4);
        _mm256_storeu_si256(o, _mm256_blendv_epi8(v, _mm256_loadu_si256(o), fourth));
    }
}

void masked_span_avx2(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                      int to) {
    const __m256i fourth = _mm256_set1_epi32(int(~kColour));
    for (int p = from; p < to; p += 8) {
        const int o = p * 4;
        auto* out = reinterpret_cast<__m256i*>(d + o);
        _mm256_storeu_si256(
            out, _mm256_blendv_epi8(masked8(s + o, k + o), _mm256_loadu_si256(out), fourth));
    }
}

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
