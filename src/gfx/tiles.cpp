// Reflected tiling, rectangle copies and clamped colour runs.
#include "gfx/tiles.h"

#include <algorithm>
#include <array>
#include <cstddef>
#include <cstring>

#include "base/simd.h"
#include "gfx/simd/tiles.h"

namespace gfx {
namespace {

constexpr std::size_t kPixel = 4;

// The result is an int because 256 does not fit in the byte it came from.
int byte_count(std::uint8_t n) {
    return n == 0 ? 256 : n;
}

// One destination row of the reflected column walk over one tile row: a forward run of W pixels
// (columns 0..W-1), then a backward run of W-2 (columns W-2..1), and again.
void mirror_row(const std::uint8_t* tile_row, std::uint8_t* out, int tile_width, int width) {
    // A single column has nothing to reflect, so its pixel is simply repeated.
    if (tile_width == 1) {
        for (int x = 0; x < width; ++x) std::memcpy(out + x * kPixel, tile_row, kPixel);
        return;
    }
    int x = 0;
    while (x < width) {
        // Both runs are cut to what is left of the row, which may end in the middle of either.
        // With W = 4 and width = 9 the columns are 0 1 2 3, then 2 1, then 0 1 2. With W = 2 the
        // backward run is empty and the forward runs alternate 0 1 0 1.
        const int forward = std::min(tile_width, width - x);
        std::memcpy(out + std::size_t(x) * kPixel, tile_row, std::size_t(forward) * kPixel);
        x += forward;
        const int backward = std::min(tile_width - 2, width - x);
        // Goes pixel by pixel because the source runs backwards while the destination runs
        // forwards. It leaves out both edge columns: W-1 was just written and 0 opens the next
        // forward run.
        for (int i = 0; i < backward; ++i, ++x)
            std::memcpy(out + std::size_t(x) * kPixel,
                        tile_row + std::size_t(tile_width - 2 - i) * kPixel, kPixel);
    }
}

// The colour's bytes in memory order, repeated for four pixels: 0x00102030 gives 30 20 10 00 in
// hexadecimal, four times over.
std::array<std::uint8_t, 16> colour_pattern(std::uint32_t colour) {
    std::array<std::uint8_t, 16> p{};
    for (int i = 0; i < 16; i += 4) {
        p[i] = std::uint8_t(colour), p[i + 1] = std::uint8_t(colour >> 8);
        p[i + 2] = std::uint8_t(colour >> 16), p[i + 3] = 0;  // the fourth byte is left alone
    }
    return p;
}

// A run's first bytes as far as a level's vector loop goes (none below AVX2): returns how many.
using VectorRunFn = std::size_t (*)(std::uint8_t* d, std::size_t bytes,
                                    const std::array<std::uint8_t, 16>& p);
std::size_t no_vector_run(std::uint8_t*, std::size_t, const std::array<std::uint8_t, 16>&) {
    return 0;
}

// The shared body of adding and subtracting. The direction is fixed at compile time, so the inner
// loops carry no test for it, and each direction keeps its own vector_part.
template <bool kAdd>
void colour_run(std::uint8_t* d, std::uint32_t count, std::uint32_t colour) {
    const std::array<std::uint8_t, 16> p = colour_pattern(colour);
    std::size_t bytes = std::size_t(count) * kPixel;
    // Chosen on the first call for this direction and kept for the later ones.
    static const VectorRunFn vector_part = base::simd::pick(
        base::simd::Versions<VectorRunFn>{no_vector_run, nullptr,
                                          kAdd ? SUNRISE_AVX2(simd::add_colour_run_avx2)
                                               : SUNRISE_AVX2(simd::subtract_colour_run_avx2)});
    const std::size_t done = vector_part(d, bytes, p);
    // The loops below start again at p[0], so the vector part must stop on a pixel boundary;
    // otherwise blue would be added to another channel.
    d += done, bytes -= done;
    // Four pixels at a time with a byte pattern: the compiler turns this into saturating vector
    // arithmetic. The pattern's fourth bytes are 0, which leaves the fourth byte as it was.
    for (; bytes >= 16; bytes -= 16, d += 16) {
        for (int i = 0; i < 16; ++i) {
            if constexpr (kAdd) {
                // Added in unsigned so that the sum can pass 255 before it is clamped: 200 + 100
                // is 300 and stores 255, where byte arithmetic would store 44.
                const unsigned v = unsigned(d[i]) + p[i];
                d[i] = std::uint8_t(v > 255 ? 255 : v);
            } else {
                // Comparing first keeps the difference from going below zero and wrapping when it
                // is stored as a byte.
                d[i] = std::uint8_t(d[i] > p[i] ? d[i] - p[i] : 0);
            }
        }
    }
    // At most three pixels are left here, 12 bytes, so i stays inside the pattern.
    for (std::size_t i = 0; i < bytes; ++i) {
        if constexpr (kAdd) {
            const unsigned v = unsigned(d[i]) + p[i];
            d[i] = std::uint8_t(v > 255 ? 255 : v);
        } else {
            d[i] = std::uint8_t(d[i] > p[i] ? d[i] - p[i] : 0);
        }
    }
}

// c counts from the low byte: 0 is blue, 1 green, 2 red, the order of the bytes in memory.
std::uint8_t channel(std::uint32_t colour, int c) {
    return std::uint8_t(colour >> (8 * c));
}

}  // namespace

void mirror_tile(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t tile_width,
                 std::uint8_t tile_height, std::uint16_t source_row_length,
                 std::uint16_t destination_width, std::uint16_t destination_rows) {
    // Neither size can pass 256, which is what lets first_row_showing be indexed by any tile row.
    const int w = byte_count(tile_width), h = byte_count(tile_height);
    const std::size_t out_pitch = std::size_t(destination_width) * kPixel;
    // Every destination row that shows tile row r equals the first one that did: copy it.
    std::array<int, 256> first_row_showing{};
    first_row_showing.fill(-1);
    // left counts the rows until the next turn: h at first, then h - 1, because the edge row just
    // shown belongs to both directions. For h = 3 the rows go 0 1 2 1 0 1 2. For h = 1 the step is
    // 0, so r stays 0 however left runs on.
    int r = 0, step = h > 1 ? 1 : 0, left = h;
    for (int y = 0; y < destination_rows; ++y) {
        std::uint8_t* out = destination + std::size_t(y) * out_pitch;
        if (first_row_showing[r] >= 0) {
            // The row copied from lies above this one, so the two do not overlap. At most h rows
            // are built pixel by pixel; the others are whole-row copies.
            std::memcpy(out, destination + std::size_t(first_row_showing[r]) * out_pitch,
                        out_pitch);
        } else {
            // Tile rows are source_row_length pixels apart, not w, so the tile may be cut out of a
            // wider picture.
            mirror_row(source + std::size_t(r) * source_row_length * kPixel, out, w,
                       destination_width);
            first_row_showing[r] = y;
        }
        if (--left == 0) left = h - 1, step = -step;
        r += step;
    }
}

void copy_rect(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t width,
               std::uint8_t height, std::uint16_t source_row_length,
               std::uint16_t destination_row_length) {
    // Unlike the height, a width of 0 stays 0, so one call copies at most 255 columns.
    if (width == 0) return;
    for (int y = 0; y < byte_count(height); ++y)
        std::memcpy(destination + std::size_t(y) * destination_row_length * kPixel,
                    source + std::size_t(y) * source_row_length * kPixel, width * kPixel);
}

void subtract_colour_run(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour) {
    colour_run<false>(destination, count, colour);
}

void add_colour_run(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour) {
    colour_run<true>(destination, count, colour);
}

void add_colour_run_keyed(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour,
                          std::uint32_t key) {
    for (std::uint32_t i = 0; i < count; ++i, destination += kPixel) {
        std::uint32_t pixel;
        std::memcpy(&pixel, destination, kPixel);
        // The test covers the fourth byte too: a pixel with the key's blue, green and red but
        // another fourth byte is still brightened. It sees the pixel before any channel has
        // changed.
        if (pixel == key) continue;
        for (int c = 0; c < 3; ++c) {
            const unsigned v = unsigned(destination[c]) + channel(colour, c);
            destination[c] = std::uint8_t(v > 255 ? 255 : v);
        }
    }
}

namespace reference {

// A counter per direction starts at the tile size and counts pixels (rows); when it runs out it
// is reloaded with the size minus 1 and the direction turns before the step.
void mirror_tile(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t tile_width,
                 std::uint8_t tile_height, std::uint16_t source_row_length,
                 std::uint16_t destination_width, std::uint16_t destination_rows) {
    const int w = byte_count(tile_width), h = byte_count(tile_height);
    int row = 0, row_step = h > 1 ? 1 : 0, rows_left = h;
    for (int y = 0; y < destination_rows; ++y) {
        const std::uint8_t* tile_row = source + std::size_t(row) * source_row_length * kPixel;
        // Set up afresh inside the row loop, which is what starts each row at column 0.
        int col = 0, col_step = w > 1 ? 1 : 0, cols_left = w;
        for (int x = 0; x < destination_width; ++x) {
            // destination only ever moves forward, which packs the rows without gaps.
            for (std::size_t b = 0; b < kPixel; ++b)
                *destination++ = tile_row[std::size_t(col) * kPixel + b];
            if (--cols_left == 0) cols_left = w - 1, col_step = -col_step;
            col += col_step;
        }
        if (--rows_left == 0) rows_left = h - 1, row_step = -row_step;
        row += row_step;
    }
}

void copy_rect(const std::uint8_t* source, std::uint8_t* destination, std::uint8_t width,
               std::uint8_t height, std::uint16_t source_row_length,
               std::uint16_t destination_row_length) {
    for (int y = 0; y < byte_count(height); ++y) {
        for (int x = 0; x < width; ++x)
            for (std::size_t b = 0; b < kPixel; ++b) *destination++ = *source++;
        // Both pointers already stand width pixels into the row, so only the rest is skipped: a
        // row length of 320 and a width of 100 leave 220 pixels, 880 bytes.
        source += (std::size_t(source_row_length) - width) * kPixel;
        destination += (std::size_t(destination_row_length) - width) * kPixel;
    }
}

void subtract_colour_run(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour) {
    for (std::uint32_t i = 0; i < count; ++i, destination += kPixel)
        for (int c = 0; c < 3; ++c) {
            // Signed, so the difference may go negative before it is clamped: 20 - 50 is -30 and
            // stores 0.
            const int v = int(destination[c]) - channel(colour, c);
            destination[c] = std::uint8_t(v < 0 ? 0 : v);
        }
}

void add_colour_run(std::uint8_t* destination, std::uint32_t count, std::uint32_t colour) {
    for (std::uint32_t i = 0; i < count; ++i, destination += kPixel)
        for (int c = 0; c < 3; ++c) {
            // An int holds the largest sum, 510, so the clamp sees the true value.
            const int v = int(destination[c]) + channel(colour, c);
            destination[c] = std::uint8_t(v > 255 ? 255 : v);
        }
}

}  // namespace reference
}  // namespace gfx
