// The portable build's <tmmintrin.h>: there no vector intrinsic may be used.
#error "the portable build includes <tmmintrin.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
