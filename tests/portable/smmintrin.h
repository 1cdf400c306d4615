// The portable build's <smmintrin.h>: there no vector intrinsic may be used.
#error "the portable build includes <smmintrin.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
