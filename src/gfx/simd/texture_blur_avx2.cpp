// The texture blur's AVX2 loop: the in-place chain four pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "gfx/simd/blur_lanes_sse2.h"
#include "gfx/simd/texture_blur.h"

SUNRISE_AVX2_BEGIN

#include "gfx/simd/blur_lanes_avx2.h"
#include "gfx/simd/texture_blur_kernels.h"

namespace gfx::simd {

void blur_texture_in_place_avx2(std::uint8_t* t) {
    texture_in_place<blur_lanes::ChainAvx2>(t);
}

}  // namespace gfx::simd

SUNRISE_AVX2_END

#endif
