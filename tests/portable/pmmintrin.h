// The portable build's <pmmintrin.h>: there no vector intrinsic may be used.
#error "the portable build includes <pmmintrin.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
