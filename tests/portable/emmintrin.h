// The portable build's <emmintrin.h>: there no vector intrinsic may be used.
#error "the portable build includes <emmintrin.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
