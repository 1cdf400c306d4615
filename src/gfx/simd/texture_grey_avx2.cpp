// The grey conversion's AVX2 loop: thirty-two pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "base/simd/lanes.h"
#include "gfx/simd/texture_grey.h"
#include "gfx/types.h"

SUNRISE_AVX2_BEGIN

#include "base/simd/lanes_avx2.h"
#include "gfx/simd/texture_grey_kernels.h"

namespace gfx::simd {

void to_grey_avx2(const std::uint8_t* src, std::uint8_t* out) {
    using L = base::simd::Avx2Lanes;
    // The groups of four back in order.
    const __m256i order = _mm256_setr_epi32(0, 4, 1, 5, 2, 6, 3, 7);
    for (std::size_t i = 0; i < ByteMap::kBytes; i += 32, src += 128)
        L::store(out + i, _mm256_permutevar8x32_epi32(greys<L>(src), order));
}

}  // namespace gfx::simd

SUNRISE_AVX2_END

#endif
