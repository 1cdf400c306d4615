// The portable build's <mmintrin.h>: there no vector intrinsic may be used.
#error "the portable build includes <mmintrin.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
