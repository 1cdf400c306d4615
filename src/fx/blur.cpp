// Four-neighbour blurs: byte-exact reference loops and the straight-line versions the show runs.
#include "fx/blur.h"

#include <emmintrin.h>

#include <cstring>

namespace fx {

namespace {

constexpr int kScreenW = gfx::ScreenBuffer::kWidth;
constexpr int kScreenPixels = int(gfx::ScreenBuffer::kPixels);
constexpr int kLastRow = kScreenPixels - kScreenW;  // first pixel of row 199

int pass_count(std::uint8_t passes) {
    return passes == 0 ? 256 : passes;
}

std::uint32_t load(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}
void store(std::uint8_t* p, std::uint32_t v) {
    std::memcpy(p, &v, 4);
}

// All four channels of a pixel at once: bytes 0 and 2 in one pair of 16-bit lanes, 1 and 3 in
// the other, so sums of four bytes (at most 1020) never carry into the next channel.
constexpr std::uint32_t kEven = 0x00FF00FF;

std::uint32_t average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t lo = (a & kEven) + (b & kEven) + (c & kEven) + (d & kEven);
    std::uint32_t hi =
        ((a >> 8) & kEven) + ((b >> 8) & kEven) + ((c >> 8) & kEven) + ((d >> 8) & kEven);
    return ((lo >> 2) & kEven) | (((hi >> 2) & kEven) << 8);
}

std::uint32_t average2(std::uint32_t a, std::uint32_t b) {
    std::uint32_t lo = (a & kEven) + (b & kEven);
    std::uint32_t hi = ((a >> 8) & kEven) + ((b >> 8) & kEven);
    return ((lo >> 1) & kEven) | (((hi >> 1) & kEven) << 8);
}

// Screen blurs write blue, green and red and keep whatever fourth byte the destination had.
constexpr std::uint32_t kColour = 0x00FFFFFF;
std::uint32_t merge_colour(std::uint32_t colour, std::uint32_t old) {
    return (colour & kColour) | (old & ~kColour);
}

// Sixteen bytes (four pixels) of four-neighbour average, channel by channel.
__m128i average4x4(__m128i a, __m128i b, __m128i c, __m128i d) {
    const __m128i zero = _mm_setzero_si128();
    __m128i lo =
        _mm_add_epi16(_mm_add_epi16(_mm_unpacklo_epi8(a, zero), _mm_unpacklo_epi8(b, zero)),
                      _mm_add_epi16(_mm_unpacklo_epi8(c, zero), _mm_unpacklo_epi8(d, zero)));
    __m128i hi =
        _mm_add_epi16(_mm_add_epi16(_mm_unpackhi_epi8(a, zero), _mm_unpackhi_epi8(b, zero)),
                      _mm_add_epi16(_mm_unpackhi_epi8(c, zero), _mm_unpackhi_epi8(d, zero)));
    return _mm_packus_epi16(_mm_srli_epi16(lo, 2), _mm_srli_epi16(hi, 2));
}

__m128i load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
void store16(std::uint8_t* p, __m128i v) {
    _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v);
}

// One pass of the texture blur in place. The value just written is the next pixel's left
// neighbour, so the row is a serial chain; it is kept in a register instead of re-read.
void blur_texture_in_place(std::uint8_t* t) {
    for (int y = 0; y < 256; ++y) {
        std::uint8_t* row = t + y * 1024;
        const std::uint8_t* up = t + ((y - 1) & 255) * 1024;
        const std::uint8_t* down = t + ((y + 1) & 255) * 1024;
        std::uint32_t left = average4(load(up), load(row + 255 * 4), load(row + 4), load(down));
        store(row, left);
        for (int x = 1; x < 255; ++x) {
            left = average4(load(up + x * 4), left, load(row + x * 4 + 4), load(down + x * 4));
            store(row + x * 4, left);
        }
        store(row + 255 * 4, average4(load(up + 255 * 4), left, load(row), load(down + 255 * 4)));
    }
}

// The texture blur between two different textures: no value read is one written, so four pixels
// go at once.
void blur_texture_separate(const std::uint8_t* s, std::uint8_t* d) {
    for (int y = 0; y < 256; ++y) {
        const std::uint8_t* row = s + y * 1024;
        const std::uint8_t* up = s + ((y - 1) & 255) * 1024;
        const std::uint8_t* down = s + ((y + 1) & 255) * 1024;
        std::uint8_t* out = d + y * 1024;
        store(out, average4(load(up), load(row + 255 * 4), load(row + 4), load(down)));
        int x = 1;
        for (; x + 4 <= 255; x += 4)
            store16(out + x * 4, average4x4(load16(up + x * 4), load16(row + x * 4 - 4),
                                            load16(row + x * 4 + 4), load16(down + x * 4)));
        for (; x < 255; ++x)
            store(out + x * 4, average4(load(up + x * 4), load(row + x * 4 - 4),
                                        load(row + x * 4 + 4), load(down + x * 4)));
        store(out + 255 * 4,
              average4(load(up + 255 * 4), load(row + 254 * 4), load(row), load(down + 255 * 4)));
    }
}

// Rows 0 and 199 of both screen blurs: two neighbours each, the row's ends reaching down or up.
// Row 0 goes before the inner rows and row 199 after them, so in place each reads what the
// linear order of work has left.
void blur_screen_top_row(const std::uint8_t* s, std::uint8_t* d) {
    constexpr int W = kScreenW;
    for (int x = 1; x < W - 1; ++x)
        store(d + x * 4, merge_colour(average2(load(s + (x - 1) * 4), load(s + (x + 1) * 4)),
                                      load(d + x * 4)));
    store(d + (W - 1) * 4, merge_colour(average2(load(s + (W - 2) * 4), load(s + (2 * W - 1) * 4)),
                                        load(d + (W - 1) * 4)));
}

void blur_screen_bottom_row(const std::uint8_t* s, std::uint8_t* d) {
    constexpr int W = kScreenW;
    const int first = kLastRow * 4;
    store(d + first,
          merge_colour(average2(load(s + first + 4), load(s + first - W * 4)), load(d + first)));
    for (int x = 1; x < W - 1; ++x)
        store(d + first + x * 4,
              merge_colour(average2(load(s + first + (x - 1) * 4), load(s + first + (x + 1) * 4)),
                           load(d + first + x * 4)));
    const int last = (kScreenPixels - 1) * 4;
    store(d + last,
          merge_colour(average2(load(s + last - 4), load(s + last - W * 4)), load(d + last)));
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

}  // namespace

void blur_texture(const gfx::Texture& source, gfx::Texture& destination, std::uint8_t passes) {
    if (&source == &destination) {
        for (int n = pass_count(passes); n > 0; --n)
            blur_texture_in_place(destination.bytes.data());
    } else {
        // Every pass between two different textures computes the same result again.
        blur_texture_separate(source.bytes.data(), destination.bytes.data());
    }
}

void blur_texture_keyed(gfx::Texture& texture, std::uint8_t passes, std::uint32_t key_colour) {
    // The channels are independent sweeps, except that each sweep's key test sees the bytes that
    // the earlier sweeps (fourth byte, red, green) have already rewritten. Doing the four bytes of
    // one pixel in that same order before moving on reads exactly what the separate sweeps read.
    std::uint8_t* t = texture.bytes.data();
    const std::uint32_t key = key_colour & kColour;
    for (int n = pass_count(passes); n > 0; --n) {
        for (int i = 0; i < 65536; ++i) {
            std::uint8_t* p = t + i * 4;
            const int row = i & 0xFF00;
            const std::uint8_t* up = t + ((i - 256) & 0xFFFF) * 4;
            const std::uint8_t* left = t + (row | ((i - 1) & 0xFF)) * 4;
            const std::uint8_t* right = t + (row | ((i + 1) & 0xFF)) * 4;
            const std::uint8_t* down = t + ((i + 256) & 0xFFFF) * 4;
            if ((load(p) & kColour) == key) continue;  // fourth byte and red see the same test
            for (int c = 3; c >= 0; --c) {
                if (c < 2 && (load(p) & kColour) == key) break;  // red (then green) became the key
                p[c] = std::uint8_t((up[c] + left[c] + right[c] + down[c]) >> 2);
            }
        }
    }
}

void blur_screen(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination) {
    const std::uint8_t* s = source.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    constexpr int W = kScreenW;
    store(d, merge_colour(average2(load(s + 4), load(s + W * 4)), load(d)));
    blur_screen_top_row(s, d);
    if (s == d) {
        std::uint32_t left = load(d + (W - 1) * 4);
        for (int p = W; p < kLastRow; ++p) {
            std::uint8_t* q = d + p * 4;
            const std::uint32_t own = load(q);
            left = merge_colour(average4(load(q - W * 4), left, load(q + 4), load(q + W * 4)), own);
            store(q, left);
        }
    } else {
        // Inner rows in linear order need no edge handling at all: 63360 pixels, four at a time.
        const __m128i fourth = _mm_set1_epi32(int(~kColour));
        for (int p = W; p < kLastRow; p += 4) {
            const std::uint8_t* q = s + p * 4;
            __m128i v =
                average4x4(load16(q - W * 4), load16(q - 4), load16(q + 4), load16(q + W * 4));
            __m128i old = load16(d + p * 4);
            store16(d + p * 4,
                    _mm_or_si128(_mm_andnot_si128(fourth, v), _mm_and_si128(fourth, old)));
        }
    }
    blur_screen_bottom_row(s, d);
}

void blur_screen_masked(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination,
                        const gfx::ScreenBuffer& key) {
    const std::uint8_t* s = source.bytes.data();
    const std::uint8_t* k = key.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    for (int c = 0; c < 3; ++c) d[c] = masked_top_left_byte(s + c, k + c);
    blur_screen_top_row(s, d);
    for (int p = kScreenW; p < kLastRow; ++p) {
        const int o = p * 4;
        d[o] = masked_byte(s + o, k + o);
        d[o + 1] = masked_byte(s + o + 1, k + o + 1);
        d[o + 2] = masked_byte(s + o + 2, k + o + 2);
    }
    blur_screen_bottom_row(s, d);
}

// ---------------------------------------------------------------------------------------------
// Reference loops: one byte at a time, in the literal order of work.

namespace reference {

void blur_texture(const gfx::Texture& source, gfx::Texture& destination, std::uint8_t passes) {
    const std::uint8_t* s = source.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    for (int n = pass_count(passes); n > 0; --n) {
        for (int c = 3; c >= 0; --c) {
            for (int i = 0; i < 65536; ++i) {
                const int row = i & 0xFF00;
                const int up = (i - 256) & 0xFFFF, down = (i + 256) & 0xFFFF;
                const int left = row | ((i - 1) & 0xFF), right = row | ((i + 1) & 0xFF);
                d[i * 4 + c] = std::uint8_t(
                    (s[up * 4 + c] + s[left * 4 + c] + s[right * 4 + c] + s[down * 4 + c]) >> 2);
            }
        }
    }
}

void blur_texture_keyed(gfx::Texture& texture, std::uint8_t passes, std::uint32_t key_colour) {
    std::uint8_t* t = texture.bytes.data();
    const std::uint8_t kb = key_colour & 0xFF, kg = (key_colour >> 8) & 0xFF,
                       kr = (key_colour >> 16) & 0xFF;
    for (int n = pass_count(passes); n > 0; --n) {
        for (int c = 3; c >= 0; --c) {
            for (int i = 0; i < 65536; ++i) {
                std::uint8_t* p = t + i * 4;
                if (p[0] == kb && p[1] == kg && p[2] == kr) continue;
                const int row = i & 0xFF00;
                const int up = (i - 256) & 0xFFFF, down = (i + 256) & 0xFFFF;
                const int left = row | ((i - 1) & 0xFF), right = row | ((i + 1) & 0xFF);
                p[c] = std::uint8_t(
                    (t[up * 4 + c] + t[left * 4 + c] + t[right * 4 + c] + t[down * 4 + c]) >> 2);
            }
        }
    }
}

void blur_screen(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination) {
    const std::uint8_t* s = source.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    constexpr int W = kScreenW;
    for (int p = 0; p < kScreenPixels; ++p) {
        const int x = p % W, y = p / W;
        for (int c = 0; c < 3; ++c) {
            const int o = p * 4 + c;
            int v;
            if (y == 0 && x == 0)
                v = (s[o + 4] + s[o + W * 4]) >> 1;
            else if (y == 0 && x == W - 1)
                v = (s[o - 4] + s[o + W * 4]) >> 1;
            else if (y == 199 && x == 0)
                v = (s[o + 4] + s[o - W * 4]) >> 1;
            else if (y == 199 && x == W - 1)
                v = (s[o - 4] + s[o - W * 4]) >> 1;
            else if (y == 0 || y == 199)
                v = (s[o - 4] + s[o + 4]) >> 1;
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
            } else if (y == 0 && x == W - 1)
                v = (s[o - 4] + s[o + W * 4]) >> 1;
            else if (y == 199 && x == 0)
                v = (s[o + 4] + s[o - W * 4]) >> 1;
            else if (y == 199 && x == W - 1)
                v = (s[o - 4] + s[o - W * 4]) >> 1;
            else if (y == 0 || y == 199)
                v = (s[o - 4] + s[o + 4]) >> 1;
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
