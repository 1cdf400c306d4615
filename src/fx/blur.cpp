// Four-neighbour blurs: byte-exact reference loops and the straight-line versions the show runs.
#include "fx/blur.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"
#include "gfx/blur_lanes.h"
#include "gfx/strips.h"

namespace fx {

namespace {

constexpr int kScreenW = gfx::ScreenBuffer::kWidth;
constexpr int kScreenPixels = int(gfx::ScreenBuffer::kPixels);
constexpr int kLastRow = kScreenPixels - kScreenW;  // first pixel of row 199

using gfx::load_pixel;
using gfx::store_pixel;
using namespace gfx::blur_lanes;
using base::simd::Level;

// Rows 0 and 199 of both screen blurs: two neighbours each, the row's ends reaching down or up.
// Row 0 goes before the inner rows and row 199 after them, so in place each reads what the
// linear order of work has left.
void blur_screen_top_row(const std::uint8_t* s, std::uint8_t* d) {
    constexpr int W = kScreenW;
    for (int x = 1; x < W - 1; ++x)
        store_pixel(d + x * 4,
                    merge_colour(average2(load_pixel(s + (x - 1) * 4), load_pixel(s + (x + 1) * 4)),
                                 load_pixel(d + x * 4)));
    store_pixel(d + (W - 1) * 4,
                merge_colour(average2(load_pixel(s + (W - 2) * 4), load_pixel(s + (2 * W - 1) * 4)),
                             load_pixel(d + (W - 1) * 4)));
}

void blur_screen_bottom_row(const std::uint8_t* s, std::uint8_t* d) {
    constexpr int W = kScreenW;
    const int first = kLastRow * 4;
    store_pixel(d + first,
                merge_colour(average2(load_pixel(s + first + 4), load_pixel(s + first - W * 4)),
                             load_pixel(d + first)));
    for (int x = 1; x < W - 1; ++x)
        store_pixel(d + first + x * 4, merge_colour(average2(load_pixel(s + first + (x - 1) * 4),
                                                             load_pixel(s + first + (x + 1) * 4)),
                                                    load_pixel(d + first + x * 4)));
    const int last = (kScreenPixels - 1) * 4;
    store_pixel(d + last,
                merge_colour(average2(load_pixel(s + last - 4), load_pixel(s + last - W * 4)),
                             load_pixel(d + last)));
}

// The masked value of one byte of an inner pixel; `q` points at byte c of pixel p in the source,
// `k` at the same byte of the key image.
std::uint8_t masked_byte(const std::uint8_t* q, const std::uint8_t* k) {
    constexpr int up = -kScreenW * 4, left = -4, right = 4, down = kScreenW * 4;
    const int own = std::int8_t(k[0]);
    const int a = std::int8_t(k[up]) > own, b = std::int8_t(k[left]) > own,
              c = std::int8_t(k[right]) > own, e = std::int8_t(k[down]) > own;
    const int count = a + b + c + e;
    if (count == 0) return std::uint8_t((q[up] + q[left] + q[right] + q[down]) >> 2);
    // Multiplying by the 0/1 flags keeps the sum free of branches.
    const int sum = a * q[up] + b * q[left] + c * q[right] + e * q[down];
    switch (count) {
        case 1:
            return std::uint8_t((sum + q[0]) >> 1);
        case 2:
            return std::uint8_t(sum >> 1);
        case 3:
            return std::uint8_t(sum / 3);
        default:
            return std::uint8_t(sum >> 2);
    }
}

// The masked blur's top-left pixel: its right and lower neighbours count when their key byte is
// at least its own. The value for a refused neighbour is this filter's own choice (the show's key
// images never refuse one there): with exactly one accepted neighbour the byte is the average of
// that neighbour and the pixel itself, as for a single accepted neighbour in the inner rows; with
// none, the plain average of the two, as for no accepted neighbour in the inner rows. With both
// accepted it is (right + below) >> 1, as in blur_screen.
std::uint8_t masked_top_left_byte(const std::uint8_t* q, const std::uint8_t* k) {
    constexpr int right = 4, down = kScreenW * 4;
    const int own = std::int8_t(k[0]);
    const bool r = std::int8_t(k[right]) >= own, b = std::int8_t(k[down]) >= own;
    if (r == b) return std::uint8_t((q[right] + q[down]) >> 1);
    return std::uint8_t(((r ? q[right] : q[down]) + q[0]) >> 1);
}

#if SUNRISE_SIMD_SSE2
// The inner rows of the in-place blur, the chain several pixels a step (see blur_lanes.h).
void blur_in_place_rows_sse2(std::uint8_t* d) {
    constexpr int W = kScreenW;
    alignas(32) std::uint16_t room[(kHistory + 3 + W) * 4];
    std::uint16_t* partial = room + (kHistory + 3) * 4;  // whole registers from partial on
    const std::uint32_t left = load_pixel(d + (W - 1) * 4);
    start_chain(partial, left);
    ChainTail last = chain_start2(left);
    for (int p0 = W; p0 < kLastRow; p0 += W) {
        std::uint8_t* row = d + p0 * 4;
        sum_three4(row - W * 4, row + 4, row + W * 4, W, partial);
        chain_row2<true>(partial, W, last, row);
        continue_chain(partial, W);
    }
}

#if SUNRISE_SIMD_AVX2
SUNRISE_TARGET_AVX2 void blur_in_place_rows_avx2(std::uint8_t* d) {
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
#endif

void blur_in_place_rows(Level level, std::uint8_t* d) {
#if SUNRISE_SIMD_AVX2
    if (level >= Level::kAvx2) return blur_in_place_rows_avx2(d);
#endif
    (void)level;
    blur_in_place_rows_sse2(d);
}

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
#endif

#if SUNRISE_SIMD_AVX2
// The same two blurs eight pixels at a time. Every instruction works within each 128-bit half, so
// the halves are the SSE2 loops' steps side by side.
SUNRISE_TARGET_AVX2 inline __m256i load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}

SUNRISE_TARGET_AVX2 inline __m256i average8(__m256i a, __m256i b, __m256i c, __m256i d) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i lo = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_unpacklo_epi8(a, zero), _mm256_unpacklo_epi8(b, zero)),
        _mm256_add_epi16(_mm256_unpacklo_epi8(c, zero), _mm256_unpacklo_epi8(d, zero)));
    const __m256i hi = _mm256_add_epi16(
        _mm256_add_epi16(_mm256_unpackhi_epi8(a, zero), _mm256_unpackhi_epi8(b, zero)),
        _mm256_add_epi16(_mm256_unpackhi_epi8(c, zero), _mm256_unpackhi_epi8(d, zero)));
    return _mm256_packus_epi16(_mm256_srli_epi16(lo, 2), _mm256_srli_epi16(hi, 2));
}

SUNRISE_TARGET_AVX2 __m256i masked8(const std::uint8_t* s, const std::uint8_t* k) {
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

// [from, to) a multiple of 8 long: the blurs' rows and the 63360 inner pixels are.
SUNRISE_TARGET_AVX2 void plain_span_avx2(const std::uint8_t* s, std::uint8_t* d, int from, int to) {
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

SUNRISE_TARGET_AVX2 void masked_span_avx2(const std::uint8_t* s, const std::uint8_t* k,
                                          std::uint8_t* d, int from, int to) {
    const __m256i fourth = _mm256_set1_epi32(int(~kColour));
    for (int p = from; p < to; p += 8) {
        const int o = p * 4;
        auto* out = reinterpret_cast<__m256i*>(d + o);
        _mm256_storeu_si256(
            out, _mm256_blendv_epi8(masked8(s + o, k + o), _mm256_loadu_si256(out), fourth));
    }
}
#endif

// Whether every pixel of each row has the same blue, green and red as its first; `value` gets
// them. Where three rows in a row are flat alike, no key byte of the middle row exceeds its own
// neighbours' and its masked blur is the plain one.
void flat_rows(const std::uint8_t* k, bool* flat, std::uint32_t* value) {
    for (int y = 0; y < gfx::ScreenBuffer::kHeight; ++y) {
        const std::uint8_t* row = k + y * kScreenW * 4;
        const std::uint32_t first = load_pixel(row) & kColour;
        // Two pixels a word, no early exit: the compiler makes vector code of it.
        const std::uint64_t pair = first * 0x0000000100000001ull;
        constexpr std::uint64_t kColours = kColour * 0x0000000100000001ull;
        std::uint64_t differ = 0;
        for (int x = 0; x < kScreenW; x += 2) {
            std::uint64_t two;
            std::memcpy(&two, row + x * 4, 8);
            differ |= (two ^ pair) & kColours;
        }
        flat[y] = differ == 0;
        value[y] = first;
    }
}

// Inner pixels [from, to) of the plain blur between separate buffers.
void plain_span(Level level, const std::uint8_t* s, std::uint8_t* d, int from, int to) {
    constexpr int W = kScreenW;
#if SUNRISE_SIMD_AVX2
    if (level >= Level::kAvx2) return plain_span_avx2(s, d, from, to);
#endif
#if SUNRISE_SIMD_SSE2
    if (level >= Level::kSse2) {
        const __m128i fourth = _mm_set1_epi32(int(~kColour));
        for (int p = from; p < to; p += 4) {
            const std::uint8_t* q = s + p * 4;
            __m128i v =
                average4x4(load16(q - W * 4), load16(q - 4), load16(q + 4), load16(q + W * 4));
            __m128i old = load16(d + p * 4);
            store16(d + p * 4,
                    _mm_or_si128(_mm_andnot_si128(fourth, v), _mm_and_si128(fourth, old)));
        }
        return;
    }
#endif
    (void)level;
    for (int p = from; p < to; ++p) {
        const std::uint8_t* q = s + p * 4;
        store_pixel(d + p * 4, merge_colour(average4(load_pixel(q - W * 4), load_pixel(q - 4),
                                                     load_pixel(q + 4), load_pixel(q + W * 4)),
                                            load_pixel(d + p * 4)));
    }
}

// Inner pixels [from, to) of the masked blur between separate buffers.
void masked_span(Level level, const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d,
                 int from, int to) {
#if SUNRISE_SIMD_AVX2
    if (level >= Level::kAvx2) return masked_span_avx2(s, k, d, from, to);
#endif
#if SUNRISE_SIMD_SSE2
    if (level >= Level::kSse2) {
        const __m128i fourth = _mm_set1_epi32(int(~kColour));
        for (int p = from; p < to; p += 4) {
            const int o = p * 4;
            const __m128i v = masked4(s + o, k + o), old = load16(d + o);
            store16(d + o, _mm_or_si128(_mm_andnot_si128(fourth, v), _mm_and_si128(fourth, old)));
        }
        return;
    }
#endif
    (void)level;
    for (int p = from; p < to; ++p) {
        const int o = p * 4;
        d[o] = masked_byte(s + o, k + o);
        d[o + 1] = masked_byte(s + o + 1, k + o + 1);
        d[o + 2] = masked_byte(s + o + 2, k + o + 2);
    }
}

void blur_screen_at(Level level, const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination) {
    const std::uint8_t* s = source.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    constexpr int W = kScreenW;
    store_pixel(d, merge_colour(average2(load_pixel(s + 4), load_pixel(s + W * 4)), load_pixel(d)));
    blur_screen_top_row(s, d);
    if (s != d) {
        // Inner rows in linear order need no edge handling at all: 63360 pixels in one run.
        plain_span(level, s, d, W, kLastRow);
#if SUNRISE_SIMD_SSE2
    } else if (level >= Level::kSse2) {
        // Row by row: above is final, right and below untouched until the row is done (the right
        // neighbour of column 319 is the first pixel of the row below). The chain runs on from
        // row to row; it starts from the top row's last pixel.
        blur_in_place_rows(level, d);
#endif
    } else {
        // One pixel at a time in linear order, read from the source: in place that already holds
        // the rewritten pixels above and to the left, as the order of work wants.
        for (int p = W; p < kLastRow; ++p) {
            const std::uint8_t* q = s + p * 4;
            store_pixel(d + p * 4, merge_colour(average4(load_pixel(q - W * 4), load_pixel(q - 4),
                                                         load_pixel(q + 4), load_pixel(q + W * 4)),
                                                load_pixel(d + p * 4)));
        }
    }
    blur_screen_bottom_row(s, d);
}

void blur_screen_masked_at(Level level, const gfx::ScreenBuffer& source,
                           gfx::ScreenBuffer& destination, const gfx::ScreenBuffer& key,
                           const gfx::Strips& strips = gfx::Strips::serial()) {
    const std::uint8_t* s = source.bytes.data();
    const std::uint8_t* k = key.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    constexpr int W = kScreenW, H = gfx::ScreenBuffer::kHeight;
    for (int c = 0; c < 3; ++c) d[c] = masked_top_left_byte(s + c, k + c);
    blur_screen_top_row(s, d);
    if (s != d) {
        // Between separate buffers each inner row is either plain (flat key around it) or masked.
        // Rows are independent here, so bands of them go side by side.
        bool flat[H];
        std::uint32_t value[H];
        flat_rows(k, flat, value);
        const int count = std::min(H - 2, strips.threads());
        strips.run(count, [&](int band) {
            const gfx::Share rows = gfx::share(H - 2, count, band);
            for (int y = 1 + rows.begin; y < 1 + rows.end; ++y) {
                const bool plain = flat[y - 1] && flat[y] && flat[y + 1] &&
                                   value[y - 1] == value[y] && value[y + 1] == value[y];
                if (plain)
                    plain_span(level, s, d, y * W, (y + 1) * W);
                else
                    masked_span(level, s, k, d, y * W, (y + 1) * W);
            }
        });
    } else {
        // In place the neighbours above and to the left are read as already rewritten.
        for (int p = kScreenW; p < kLastRow; ++p) {
            const int o = p * 4;
            d[o] = masked_byte(s + o, k + o);
            d[o + 1] = masked_byte(s + o + 1, k + o + 1);
            d[o + 2] = masked_byte(s + o + 2, k + o + 2);
        }
    }
    blur_screen_bottom_row(s, d);
}

}  // namespace

void blur_screen(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination) {
    blur_screen_at(base::simd::best_level(), source, destination);
}

void blur_screen_masked(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination,
                        const gfx::ScreenBuffer& key) {
    blur_screen_masked_at(base::simd::best_level(), source, destination, key);
}

void blur_screen_masked(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination,
                        const gfx::ScreenBuffer& key, const gfx::Strips& strips) {
    blur_screen_masked_at(base::simd::best_level(), source, destination, key, strips);
}

namespace detail {
void blur_screen(Level level, const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination) {
    blur_screen_at(std::min(level, base::simd::best_level()), source, destination);
}
void blur_screen_masked(Level level, const gfx::ScreenBuffer& source,
                        gfx::ScreenBuffer& destination, const gfx::ScreenBuffer& key) {
    blur_screen_masked_at(std::min(level, base::simd::best_level()), source, destination, key);
}
}  // namespace detail

// ---------------------------------------------------------------------------------------------
// Reference loops: one byte at a time, in the literal order of work.

namespace reference {

namespace {
// Byte o of pixel (x, y) in row 0 or 199: two neighbours, the row's ends reaching down or up.
int edge_byte(const std::uint8_t* s, int o, int x, int y) {
    constexpr int W = kScreenW;
    if (y == 0 && x == 0) return (s[o + 4] + s[o + W * 4]) >> 1;
    if (y == 0 && x == W - 1) return (s[o - 4] + s[o + W * 4]) >> 1;
    if (y == 199 && x == 0) return (s[o + 4] + s[o - W * 4]) >> 1;
    if (y == 199 && x == W - 1) return (s[o - 4] + s[o - W * 4]) >> 1;
    return (s[o - 4] + s[o + 4]) >> 1;
}
}  // namespace

void blur_screen(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination) {
    const std::uint8_t* s = source.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    constexpr int W = kScreenW;
    for (int p = 0; p < kScreenPixels; ++p) {
        const int x = p % W, y = p / W;
        for (int c = 0; c < 3; ++c) {
            const int o = p * 4 + c;
            int v;
            if (y == 0 || y == 199)
                v = edge_byte(s, o, x, y);
            else
                v = (s[o - W * 4] + s[o - 4] + s[o + 4] + s[o + W * 4]) >> 2;
            d[o] = std::uint8_t(v);
        }
    }
}

void blur_screen_masked(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination,
                        const gfx::ScreenBuffer& key) {
    const std::uint8_t* s = source.bytes.data();
    const std::uint8_t* k = key.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    constexpr int W = kScreenW;
    for (int p = 0; p < kScreenPixels; ++p) {
        const int x = p % W, y = p / W;
        for (int c = 0; c < 3; ++c) {
            const int o = p * 4 + c;
            const int own = std::int8_t(k[o]);
            int v;
            if (y == 0 && x == 0) {
                const bool r = std::int8_t(k[o + 4]) >= own, b = std::int8_t(k[o + W * 4]) >= own;
                if (r && b)
                    v = (s[o + 4] + s[o + W * 4]) >> 1;
                else if (r)
                    v = (s[o + 4] + s[o]) >> 1;
                else if (b)
                    v = (s[o + W * 4] + s[o]) >> 1;
                else
                    v = (s[o + 4] + s[o + W * 4]) >> 1;
            } else if (y == 0 || y == 199)
                v = edge_byte(s, o, x, y);
            else {
                const int offsets[4] = {-W * 4, -4, 4, W * 4};
                int sum = 0, count = 0, all = 0;
                for (int off : offsets) {
                    all += s[o + off];
                    if (std::int8_t(k[o + off]) > own) {
                        sum += s[o + off];
                        ++count;
                    }
                }
                switch (count) {
                    case 0:
                        v = all >> 2;
                        break;
                    case 1:
                        v = (sum + s[o]) >> 1;
                        break;
                    case 2:
                        v = sum >> 1;
                        break;
                    case 3:
                        v = sum / 3;
                        break;
                    default:
                        v = sum >> 2;
                        break;
                }
            }
            d[o] = std::uint8_t(v);
        }
    }
}

}  // namespace reference

}  // namespace fx
