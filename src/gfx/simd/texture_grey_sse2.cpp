// The grey conversion's SSE2 loop: sixteen pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "base/simd/lanes.h"
#include "gfx/simd/texture_grey.h"
#include "gfx/simd/texture_grey_kernels.h"
#include "gfx/types.h"

namespace gfx::simd {

void to_grey_sse2(const std::uint8_t* src, std::uint8_t* out) {
    using L = base::simd::Sse2Lanes;
    for (std::size_t i = 0; i < ByteMap::kBytes; i += 16, src += 64)
        L::store(out + i, greys<L>(src));
}

}  // namespace gfx::simd

#endif
