// The screen blurs' AVX2 loops: eight pixels a step, the in-place chain four pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "base/simd/lanes.h"
#include "fx/simd/blur.h"
#include "gfx/blur_lanes.h"
#include "gfx/simd/blur_lanes_sse2.h"
#include "gfx/types.h"

SUNRISE_AVX2_BEGIN

#include "base/simd/lanes_avx2.h"
#include "fx/simd/blur_kernels.h"
#include "gfx/simd/blur_lanes_avx2.h"

namespace fx::simd {

void blur_in_place_rows_avx2(std::uint8_t* d) {
    in_place_rows<gfx::blur_lanes::ChainAvx2>(d);
}

void plain_span_avx2(const std::uint8_t* s, std::uint8_t* d, int from, int to) {
    plain_span<base::simd::Avx2Lanes>(s, d, from, to);
}

void masked_span_avx2(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                      int to) {
    masked_span<base::simd::Avx2Lanes>(s, k, d, from, to);
}

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
