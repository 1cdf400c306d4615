// Four-neighbour blurs: byte-exact reference loops and the straight-line versions the show runs.
#include "fx/blur.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"
#include "fx/simd/blur.h"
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

using SpanFn = void (*)(const std::uint8_t* s, std::uint8_t* d, int from, int to);
using MaskedSpanFn = void (*)(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d,
                              int from, int to);

// Inner pixels [from, to) of the plain blur between separate buffers.
void plain_span_plain(const std::uint8_t* s, std::uint8_t* d, int from, int to) {
    constexpr int W = kScreenW;
    for (int p = from; p < to; ++p) {
        const std::uint8_t* q = s + p * 4;
        store_pixel(d + p * 4, merge_colour(average4(load_pixel(q - W * 4), load_pixel(q - 4),
                                                     load_pixel(q + 4), load_pixel(q + W * 4)),
                                            load_pixel(d + p * 4)));
    }
}

// Inner pixels [from, to) of the masked blur between separate buffers.
void masked_span_plain(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                       int to) {
    for (int p = from; p < to; ++p) {
        const int o = p * 4;
        d[o] = masked_byte(s + o, k + o);
        d[o + 1] = masked_byte(s + o + 1, k + o + 1);
        d[o + 2] = masked_byte(s + o + 2, k + o + 2);
    }
}

// The inner rows of the in-place blur one pixel at a time in linear order, read from the screen
// itself: it already holds the rewritten pixels above and to the left, as the order of work
// wants.
void in_place_rows_plain(std::uint8_t* d) {
    constexpr int W = kScreenW;
    for (int p = W; p < kLastRow; ++p) {
        const std::uint8_t* q = d + p * 4;
        store_pixel(d + p * 4, merge_colour(average4(load_pixel(q - W * 4), load_pixel(q - 4),
                                                     load_pixel(q + 4), load_pixel(q + W * 4)),
                                            load_pixel(d + p * 4)));
    }
}

const base::simd::Versions<SpanFn> kPlainSpan = {
    plain_span_plain, SUNRISE_SSE2(simd::plain_span_sse2), SUNRISE_AVX2(simd::plain_span_avx2)};
const base::simd::Versions<MaskedSpanFn> kMaskedSpan = {
    masked_span_plain, SUNRISE_SSE2(simd::masked_span_sse2), SUNRISE_AVX2(simd::masked_span_avx2)};
// With a vector level the in-place rows go row by row: above is final, right and below
// untouched until the row is done (the right neighbour of column 319 is the first pixel of the
// row below). The chain runs on from row to row; it starts from the top row's last pixel.
const base::simd::Versions<void (*)(std::uint8_t*)> kInPlaceRows = {
    in_place_rows_plain, SUNRISE_SSE2(simd::blur_in_place_rows_sse2),
    SUNRISE_AVX2(simd::blur_in_place_rows_avx2)};

void blur_screen_at(Level level, const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination) {
    const std::uint8_t* s = source.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    constexpr int W = kScreenW;
    store_pixel(d, merge_colour(average2(load_pixel(s + 4), load_pixel(s + W * 4)), load_pixel(d)));
    blur_screen_top_row(s, d);
    if (s != d)
        // Inner rows in linear order need no edge handling at all: 63360 pixels in one run.
        kPlainSpan.at(level)(s, d, W, kLastRow);
    else
        kInPlaceRows.at(level)(d);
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
        // Between separate buffers each inner row is either plain (flat key around it) or
        // masked. Rows are independent here, so bands of them go side by side.
        bool flat[H];
        std::uint32_t value[H];
        flat_rows(k, flat, value);
        const SpanFn plain_span = kPlainSpan.at(level);
        const MaskedSpanFn masked_span = kMaskedSpan.at(level);
        const int count = std::min(H - 2, strips.threads());
        strips.run(count, [&](int band) {
            const gfx::Share rows = gfx::share(H - 2, count, band);
            for (int y = 1 + rows.begin; y < 1 + rows.end; ++y) {
                const bool plain = flat[y - 1] && flat[y] && flat[y + 1] &&
                                   value[y - 1] == value[y] && value[y + 1] == value[y];
                if (plain)
                    plain_span(s, d, y * W, (y + 1) * W);
                else
                    masked_span(s, k, d, y * W, (y + 1) * W);
            }
        });
    } else {
        // In place the neighbours above and to the left are read as already rewritten.
        masked_span_plain(s, k, d, kScreenW, kLastRow);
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
