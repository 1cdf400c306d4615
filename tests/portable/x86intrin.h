// The portable build's <x86intrin.h>: there no vector intrinsic may be used.
#error "the portable build includes <x86intrin.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
