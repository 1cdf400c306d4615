// The portable build's <arm_neon.h>: there no vector intrinsic may be used.
#error "the portable build includes <arm_neon.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
