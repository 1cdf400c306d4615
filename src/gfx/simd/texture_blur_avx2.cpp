// The texture blur's AVX2 loop: the in-place chain four pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "gfx/simd/blur_lanes_sse2.h"
#include "gfx/simd/texture_blur.h"

SUNRISE_AVX2_BEGIN

#include "gfx/simd/blur_lanes_avx2.h"

namespace gfx::simd {

void blur_texture_in_place_avx2(std::uint8_t* t) {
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

}  // namespace gfx::simd

SUNRISE_AVX2_END

#endif
