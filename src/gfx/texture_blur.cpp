// Four-neighbour texture blurs: wrapped at the edges, plain or colour-keyed, and their reference
// loops.
#include "gfx/texture_blur.h"

#include <algorithm>

#include "base/counts.h"
#include "base/simd.h"
#include "gfx/blur_lanes.h"
#include "gfx/simd/texture_blur.h"

namespace gfx {

namespace {

using namespace blur_lanes;
using base::simd::Level;

// One pass in place, one pixel at a time in linear order, read from the texture itself: the
// pixels above and to the left (and column 0 for column 255) are the rewritten ones, as the order
// of work wants.
void blur_texture_in_place_plain(std::uint8_t* t) {
    for (int i = 0; i < 65536; ++i) {
        const int row = i & 0xFF00;
        store_pixel(t + i * 4, average4(load_pixel(t + ((i - 256) & 0xFFFF) * 4),
                                        load_pixel(t + (row | ((i - 1) & 0xFF)) * 4),
                                        load_pixel(t + (row | ((i + 1) & 0xFF)) * 4),
                                        load_pixel(t + ((i + 256) & 0xFFFF) * 4)));
    }
}

const base::simd::Versions<void (*)(std::uint8_t*)> kInPlace = {
    blur_texture_in_place_plain, SUNRISE_SSE2(simd::blur_texture_in_place_sse2),
    SUNRISE_AVX2(simd::blur_texture_in_place_avx2)};

// The texture blur between two different textures: no value read is one written, so a level's
// vector loop takes several pixels at once.
void blur_texture_separate_plain(const std::uint8_t* s, std::uint8_t* d) {
    for (int y = 0; y < 256; ++y) {
        const std::uint8_t* row = s + y * 1024;
        const std::uint8_t* up = s + ((y - 1) & 255) * 1024;
        const std::uint8_t* down = s + ((y + 1) & 255) * 1024;
        std::uint8_t* out = d + y * 1024;
        simd::separate_row_ends(up, row, down, out);
        for (int x = 1; x < 255; ++x)
            store_pixel(out + x * 4,
                        average4(load_pixel(up + x * 4), load_pixel(row + x * 4 - 4),
                                 load_pixel(row + x * 4 + 4), load_pixel(down + x * 4)));
    }
}

const base::simd::Versions<void (*)(const std::uint8_t*, std::uint8_t*)> kSeparate = {
    blur_texture_separate_plain, SUNRISE_SSE2(simd::blur_texture_separate_sse2)};

void blur_texture_at(Level level, const Texture& source, Texture& destination,
                     std::uint8_t passes) {
    if (&source == &destination) {
        const auto in_place = kInPlace.at(level);
        for (int n = base::byte_count(passes); n > 0; --n) in_place(destination.bytes.data());
    } else {
        // Every pass between two different textures computes the same result again.
        kSeparate.at(level)(source.bytes.data(), destination.bytes.data());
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
