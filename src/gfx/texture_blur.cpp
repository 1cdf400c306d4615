// Four-neighbour texture blurs: wrapped at the edges, plain or colour-keyed, and their reference
// loops.
#include "gfx/texture_blur.h"

#include <algorithm>

#include "base/counts.h"
#include "base/simd.h"
#include "gfx/blur_lanes.h"

namespace gfx {

namespace {

using namespace blur_lanes;

#if SUNRISE_SIMD_SSE2
// The partial sums above + right + below of one row. The vector loop stops at column 251 (a
// register's load at 252 would reach past the last row's end); 252 .. 254 follow one by one, and
// 255, which the chain computes with a wrong right neighbour, is put right after the chain.
template <void (*SumThree)(const std::uint8_t*, const std::uint8_t*, const std::uint8_t*, int,
                           std::uint16_t*)>
inline void texture_row_partials(const std::uint8_t* up, const std::uint8_t* row,
                                 const std::uint8_t* down, std::uint16_t* partial) {
    SumThree(up, row + 4, down, 252, partial);
    for (int x = 252; x < 255; ++x)
        for (int c = 0; c < 4; ++c)
            partial[x * 4 + c] =
                std::uint16_t(up[x * 4 + c] + row[x * 4 + 4 + c] + down[x * 4 + c]);
    for (int c = 0; c < 4; ++c) partial[255 * 4 + c] = 0;
}

// Column 255: its right neighbour is column 0, rewritten first.
inline void texture_last_column(const std::uint8_t* up, std::uint8_t* row,
                                const std::uint8_t* down) {
    store_pixel(row + 255 * 4, average4(load_pixel(up + 255 * 4), load_pixel(row + 254 * 4),
                                        load_pixel(row), load_pixel(down + 255 * 4)));
}

void blur_texture_in_place_sse2(std::uint8_t* t) {
    alignas(32) std::uint16_t room[(kHistory + 3 + 256) * 4];
    std::uint16_t* partial = room + (kHistory + 3) * 4;
    for (int y = 0; y < 256; ++y) {
        std::uint8_t* row = t + y * 1024;
        const std::uint8_t* up = t + ((y - 1) & 255) * 1024;
        const std::uint8_t* down = t + ((y + 1) & 255) * 1024;
        // Each row's chain starts from column 255 as it stands, not yet rewritten.
        const std::uint32_t left = load_pixel(row + 255 * 4);
        texture_row_partials<sum_three4>(up, row, down, partial);
        start_chain(partial, left);
        ChainTail last = chain_start2(left);
        chain_row2<false>(partial, 256, last, row);
        texture_last_column(up, row, down);
    }
}

#if SUNRISE_SIMD_AVX2
SUNRISE_TARGET_AVX2 void blur_texture_in_place_avx2(std::uint8_t* t) {
    alignas(32) std::uint16_t room[(kHistory + 3 + 256) * 4];
    std::uint16_t* partial = room + (kHistory + 3) * 4;
    for (int y = 0; y < 256; ++y) {
        std::uint8_t* row = t + y * 1024;
        const std::uint8_t* up = t + ((y - 1) & 255) * 1024;
        const std::uint8_t* down = t + ((y + 1) & 255) * 1024;
        const std::uint32_t left = load_pixel(row + 255 * 4);
        texture_row_partials<sum_three8>(up, row, down, partial);
        start_chain(partial, left);
        __m256i last = chain_start4(left);
        chain_row4<false>(partial, 256, last, row);
        texture_last_column(up, row, down);
    }
}
#endif
#endif

// One pass of the texture blur in place.
void blur_texture_in_place(base::simd::Level level, std::uint8_t* t) {
#if SUNRISE_SIMD_AVX2
    if (level >= base::simd::Level::kAvx2) return blur_texture_in_place_avx2(t);
#endif
#if SUNRISE_SIMD_SSE2
    if (level >= base::simd::Level::kSse2) return blur_texture_in_place_sse2(t);
#endif
    (void)level;
    // One pixel at a time in linear order, read from the texture itself: the pixels above and to
    // the left (and column 0 for column 255) are the rewritten ones, as the order of work wants.
    for (int i = 0; i < 65536; ++i) {
        const int row = i & 0xFF00;
        store_pixel(t + i * 4, average4(load_pixel(t + ((i - 256) & 0xFFFF) * 4),
                                        load_pixel(t + (row | ((i - 1) & 0xFF)) * 4),
                                        load_pixel(t + (row | ((i + 1) & 0xFF)) * 4),
                                        load_pixel(t + ((i + 256) & 0xFFFF) * 4)));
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
        store_pixel(out, average4(load_pixel(up), load_pixel(row + 255 * 4), load_pixel(row + 4),
                                  load_pixel(down)));
        int x = 1;
#if SUNRISE_SIMD_SSE2
        for (; x + 4 <= 255; x += 4)
            store16(out + x * 4, average4x4(load16(up + x * 4), load16(row + x * 4 - 4),
                                            load16(row + x * 4 + 4), load16(down + x * 4)));
#endif
        for (; x < 255; ++x)
            store_pixel(out + x * 4,
                        average4(load_pixel(up + x * 4), load_pixel(row + x * 4 - 4),
                                 load_pixel(row + x * 4 + 4), load_pixel(down + x * 4)));
        store_pixel(out + 255 * 4, average4(load_pixel(up + 255 * 4), load_pixel(row + 254 * 4),
                                            load_pixel(row), load_pixel(down + 255 * 4)));
    }
}

void blur_texture_at(base::simd::Level level, const Texture& source, Texture& destination,
                     std::uint8_t passes) {
    if (&source == &destination) {
        for (int n = base::byte_count(passes); n > 0; --n)
            blur_texture_in_place(level, destination.bytes.data());
    } else {
        // Every pass between two different textures computes the same result again.
        blur_texture_separate(source.bytes.data(), destination.bytes.data());
    }
}

}  // namespace

void blur_texture(const Texture& source, Texture& destination, std::uint8_t passes) {
    blur_texture_at(base::simd::best_level(), source, destination, passes);
}

namespace detail {
void blur_texture(base::simd::Level level, const Texture& source, Texture& destination,
                  std::uint8_t passes) {
    blur_texture_at(std::min(level, base::simd::best_level()), source, destination, passes);
}
}  // namespace detail

void blur_texture_keyed(Texture& texture, std::uint8_t passes, std::uint32_t key_colour) {
    // The channels are independent sweeps, except that each sweep's key test sees the bytes that
    // the earlier sweeps (fourth byte, red, green) have already rewritten. Doing the four bytes of
    // one pixel in that same order before moving on reads exactly what the separate sweeps read.
    std::uint8_t* t = texture.bytes.data();
    const std::uint32_t key = key_colour & kColour;
    for (int n = base::byte_count(passes); n > 0; --n) {
        for (int i = 0; i < 65536; ++i) {
            std::uint8_t* p = t + i * 4;
            const int row = i & 0xFF00;
            const std::uint8_t* up = t + ((i - 256) & 0xFFFF) * 4;
            const std::uint8_t* left = t + (row | ((i - 1) & 0xFF)) * 4;
            const std::uint8_t* right = t + (row | ((i + 1) & 0xFF)) * 4;
            const std::uint8_t* down = t + ((i + 256) & 0xFFFF) * 4;
            if ((load_pixel(p) & kColour) == key)
                continue;  // fourth byte and red see the same test
            for (int c = 3; c >= 0; --c) {
                if (c < 2 && (load_pixel(p) & kColour) == key)
                    break;  // red (then green) became the key
                p[c] = std::uint8_t((up[c] + left[c] + right[c] + down[c]) >> 2);
            }
        }
    }
}

// ---------------------------------------------------------------------------------------------
// Reference loops: one byte at a time, in the literal order of work.

namespace reference {

void blur_texture(const Texture& source, Texture& destination, std::uint8_t passes) {
    const std::uint8_t* s = source.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    for (int n = base::byte_count(passes); n > 0; --n) {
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

void blur_texture_keyed(Texture& texture, std::uint8_t passes, std::uint32_t key_colour) {
    std::uint8_t* t = texture.bytes.data();
    const std::uint8_t kb = key_colour & 0xFF, kg = (key_colour >> 8) & 0xFF,
                       kr = (key_colour >> 16) & 0xFF;
    for (int n = base::byte_count(passes); n > 0; --n) {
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

}  // namespace reference

}  // namespace gfx
