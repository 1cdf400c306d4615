// The portable build's <xmmintrin.h>: there no vector intrinsic may be used.
#error "the portable build includes <xmmintrin.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
