// The texture blur's SSE2 loops: the in-place chain four pixels a step, four pixels a step between
// separate textures.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "base/simd/lanes.h"
#include "gfx/simd/blur_kernels.h"
#include "gfx/simd/blur_lanes_sse2.h"
#include "gfx/simd/texture_blur.h"
#include "gfx/simd/texture_blur_kernels.h"

namespace gfx::simd {

// Two passes of the wrapped four-neighbour blur over a 256 by 256 texture. In place, the shared
// kernel runs the chain, since each pixel needs the one just rewritten on its left; between
// textures, every value read comes from s, so four neighbouring pixels are averaged at once.
void blur_texture_in_place_sse2(std::uint8_t* t) {
    texture_in_place<blur_lanes::ChainSse2>(t);
}

void blur_texture_separate_sse2(const std::uint8_t* s, std::uint8_t* d) {
    for (int y = 0; y < 256; ++y) {
        const std::uint8_t* row = s + y * 1024;
        const std::uint8_t* up = s + ((y - 1) & 255) * 1024;
        const std::uint8_t* down = s + ((y + 1) & 255) * 1024;
        std::uint8_t* out = d + y * 1024;
        separate_row_ends(up, row, down, out);
        int x = 1;
        // Steps start at 1, 5, .. 249 and cover columns 1 to 252; one more would overwrite column
        // 255.
        for (; x + 4 <= 255; x += 4)
            store16(out + x * 4, average_of_four<base::simd::Sse2Lanes>(
                                     load16(up + x * 4), load16(row + x * 4 - 4),
                                     load16(row + x * 4 + 4), load16(down + x * 4)));
        for (; x < 255; ++x)
            store_pixel(out + x * 4,
                        average4(load_pixel(up + x * 4), load_pixel(row + x * 4 - 4),
                                 load_pixel(row + x * 4 + 4), load_pixel(down + x * 4)));
    }
}

}  // namespace gfx::simd

#endif
