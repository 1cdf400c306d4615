// The texture blur's vector loops, one file per instruction level (texture_blur_sse2.cpp,
// texture_blur_avx2.cpp), and the plain row steps they share.
#pragma once

#include <cstdint>

#include "gfx/blur_lanes.h"
#include "gfx/types.h"

namespace gfx::simd {

// One pass of the blur in place over the texture's bytes at t.
void blur_texture_in_place_sse2(std::uint8_t* t);
void blur_texture_in_place_avx2(std::uint8_t* t);

// One pass between separate textures, four pixels a step.
void blur_texture_separate_sse2(const std::uint8_t* s, std::uint8_t* d);

// Between separate textures, columns 1 onwards of one row four at a time; returns the first
// column left to the plain loop.
int blur_texture_row_sse2(const std::uint8_t* up, const std::uint8_t* row, const std::uint8_t* down,
                          std::uint8_t* out);

using namespace blur_lanes;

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

// The ends of a row between separate textures, columns 0 and 255, whose neighbours wrap round
// the row: the plain loop and the vector one do them alike.
inline void separate_row_ends(const std::uint8_t* up, const std::uint8_t* row,
                              const std::uint8_t* down, std::uint8_t* out) {
    store_pixel(out, average4(load_pixel(up), load_pixel(row + 255 * 4), load_pixel(row + 4),
                              load_pixel(down)));
    store_pixel(out + 255 * 4, average4(load_pixel(up + 255 * 4), load_pixel(row + 254 * 4),
                                        load_pixel(row), load_pixel(down + 255 * 4)));
}

}  // namespace gfx::simd
