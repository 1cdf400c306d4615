// The screen blurs' SSE2 loops: four pixels a step, the in-place chain four pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "base/simd/lanes.h"
#include "fx/simd/blur.h"
#include "fx/simd/blur_kernels.h"
#include "gfx/simd/blur_lanes_sse2.h"
#include "gfx/types.h"

namespace fx::simd {

// The inner rows of the in-place blur, the chain several pixels a step (see blur_lanes.h).
void blur_in_place_rows_sse2(std::uint8_t* d) {
    in_place_rows<gfx::blur_lanes::ChainSse2>(d);
}

void plain_span_sse2(const std::uint8_t* s, std::uint8_t* d, int from, int to) {
    plain_span<base::simd::Sse2Lanes>(s, d, from, to);
}

void masked_span_sse2(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                      int to) {
    masked_span<base::simd::Sse2Lanes>(s, k, d, from, to);
}

}  // namespace fx::simd

#endif
