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

using namespace blur_lanes;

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
