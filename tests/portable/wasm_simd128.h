// The portable build's <wasm_simd128.h>: there no vector intrinsic may be used.
#error "the portable build includes <wasm_simd128.h>: guard it with SUNRISE_SIMD_SSE2 (base/simd.h)"
