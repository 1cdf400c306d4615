// The whole-screen combines' AVX2 loop: thirty-two bytes a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "fx/simd/combine.h"

SUNRISE_AVX2_BEGIN

#include "base/simd/lanes_avx2.h"
#include "fx/simd/combine_kernels.h"

namespace fx::simd {

void add_pass_avx2(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first) {
    add_pass<base::simd::Avx2Lanes>(sources, count, d, from_first);
}

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
