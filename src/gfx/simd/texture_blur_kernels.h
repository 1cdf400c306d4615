// The texture blur's pass in place written once for both chains (ChainSse2 in
// gfx/simd/blur_lanes_sse2.h, ChainAvx2 in gfx/simd/blur_lanes_avx2.h); internal to each file that
// includes it.
#pragma once

#include <cstdint>

#include "gfx/blur_lanes.h"
#include "gfx/types.h"

namespace gfx::simd {
namespace {

using namespace blur_lanes;

// The partial sums above + right + below of one row. The vector loop stops at column 251 (a
// register's load at 252 would reach past the last row's end); 252 .. 254 follow one by one, and
// 255, which the chain computes with a wrong right neighbour, is put right after the chain.
template <class Chain>
inline void texture_row_partials(const std::uint8_t* up, const std::uint8_t* row,
                                 const std::uint8_t* down, std::uint16_t* partial) {
    Chain::sum_three(up, row + 4, down, 252, partial);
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

// One pass in place over the texture's bytes at t.
template <class Chain>
inline void texture_in_place(std::uint8_t* t) {
    alignas(32) std::uint16_t room[(kHistory + 3 + 256) * 4];
    std::uint16_t* partial = room + (kHistory + 3) * 4;
    for (int y = 0; y < 256; ++y) {
        std::uint8_t* row = t + y * 1024;
        const std::uint8_t* up = t + ((y - 1) & 255) * 1024;
        const std::uint8_t* down = t + ((y + 1) & 255) * 1024;
        // Each row's chain starts from column 255 as it stands, not yet rewritten.
        const std::uint32_t left = load_pixel(row + 255 * 4);
        texture_row_partials<Chain>(up, row, down, partial);
        start_chain(partial, left);
        typename Chain::V last = Chain::start(left);
        Chain::template row<false>(partial, 256, last, row);
        texture_last_column(up, row, down);
    }
}

}  // namespace
}  // namespace gfx::simd
