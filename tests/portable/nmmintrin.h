// The portable build's <nmmintrin.h>: there no vector intrinsic may be used.
#error "the portable build includes <nmmintrin.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
