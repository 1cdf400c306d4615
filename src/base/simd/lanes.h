// One vector's operations under one name for every lane width, so that a loop written once as a
// template over the lanes is the SSE2 loop with Sse2Lanes and the AVX2 loop with Avx2Lanes
// (base/simd/lanes_avx2.h). Every AVX2 operation used works within each 128-bit half, so a loop
// on Avx2Lanes is two of its SSE2 steps side by side.
#pragma once

#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

namespace base::simd {

struct Sse2Lanes {
    using V = __m128i;
    static constexpr int kBytes = 16;

    static V zero() { return _mm_setzero_si128(); }
    static V load(const void* p) { return _mm_load_si128(static_cast<const V*>(p)); }
    static V loadu(const void* p) { return _mm_loadu_si128(static_cast<const V*>(p)); }
    static void store(void* p, V v) { _mm_store_si128(static_cast<V*>(p), v); }
    static void storeu(void* p, V v) { _mm_storeu_si128(static_cast<V*>(p), v); }
    static V set8(int b) { return _mm_set1_epi8(char(b)); }
    static V set16(int w) { return _mm_set1_epi16(short(w)); }
    static V set32(int d) { return _mm_set1_epi32(d); }

    static V bit_and(V a, V b) { return _mm_and_si128(a, b); }
    static V bit_or(V a, V b) { return _mm_or_si128(a, b); }
    static V and_not(V a, V b) { return _mm_andnot_si128(a, b); }  // ~a & b

    // Per byte, a where the mask's byte is all ones and b where it is 0.
    static V select(V mask, V a, V b) {
        return _mm_or_si128(_mm_and_si128(mask, a), _mm_andnot_si128(mask, b));
    }

    static V add8(V a, V b) { return _mm_add_epi8(a, b); }
    static V adds_u8(V a, V b) { return _mm_adds_epu8(a, b); }
    static V subs_u8(V a, V b) { return _mm_subs_epu8(a, b); }
    static V cmpeq8(V a, V b) { return _mm_cmpeq_epi8(a, b); }
    static V cmpgt8(V a, V b) { return _mm_cmpgt_epi8(a, b); }
    static V add16(V a, V b) { return _mm_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm_sub_epi16(a, b); }
    static V mullo16(V a, V b) { return _mm_mullo_epi16(a, b); }
    static V mulhi_u16(V a, V b) { return _mm_mulhi_epu16(a, b); }
    static V srli16(V a, int n) { return _mm_srli_epi16(a, n); }
    static V srai16(V a, int n) { return _mm_srai_epi16(a, n); }
    static V add32(V a, V b) { return _mm_add_epi32(a, b); }
    static V madd16(V a, V b) { return _mm_madd_epi16(a, b); }
    static V srli32(V a, int n) { return _mm_srli_epi32(a, n); }
    static V packs32(V a, V b) { return _mm_packs_epi32(a, b); }
    static V packus16(V a, V b) { return _mm_packus_epi16(a, b); }

    static V unpacklo8(V a, V b) { return _mm_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm_unpackhi_epi8(a, b); }
    static V unpacklo16(V a, V b) { return _mm_unpacklo_epi16(a, b); }
    static V unpackhi16(V a, V b) { return _mm_unpackhi_epi16(a, b); }
    static V unpacklo32(V a, V b) { return _mm_unpacklo_epi32(a, b); }
    static V unpackhi32(V a, V b) { return _mm_unpackhi_epi32(a, b); }
    static V unpacklo64(V a, V b) { return _mm_unpacklo_epi64(a, b); }
    static V unpackhi64(V a, V b) { return _mm_unpackhi_epi64(a, b); }
};

}  // namespace base::simd

#endif
