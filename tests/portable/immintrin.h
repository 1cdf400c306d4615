// The portable build's <immintrin.h>: there no vector intrinsic may be used.
#error "the portable build includes <immintrin.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
