// The AVX2 lanes of base/simd/lanes.h: included only by AVX2 files, after SUNRISE_AVX2_BEGIN.
#pragma once

#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

namespace base::simd {

// Wraps 256-bit integer intrinsics as stateless static functions, so a loop template takes its
// vector type, step and operations from this one type. Names and meanings must match Sse2Lanes, or
// the two widths would give different bytes. Here select tests only the top bit of each mask byte,
// while the SSE2 one mixes bit by bit, so masks must be whole bytes of ones or zeros, as the
// compares produce.
struct Avx2Lanes {
    using V = __m256i;
    static constexpr int kBytes = 32;

    static V zero() { return _mm256_setzero_si256(); }
    // The address must be a multiple of 32, or the load faults; loadu takes any address.
    static V load(const void* p) { return _mm256_load_si256(static_cast<const V*>(p)); }
    static V loadu(const void* p) { return _mm256_loadu_si256(static_cast<const V*>(p)); }
    static void store(void* p, V v) { _mm256_store_si256(static_cast<V*>(p), v); }
    static void storeu(void* p, V v) { _mm256_storeu_si256(static_cast<V*>(p), v); }
    static V set8(int b) { return _mm256_set1_epi8(char(b)); }
    static V set16(int w) { return _mm256_set1_epi16(short(w)); }
    static V set32(int d) { return _mm256_set1_epi32(d); }

    static V bit_and(V a, V b) { return _mm256_and_si256(a, b); }
    static V bit_or(V a, V b) { return _mm256_or_si256(a, b); }
    static V and_not(V a, V b) { return _mm256_andnot_si256(a, b); }  // ~a & b

    // Per byte, a where the mask's byte is all ones and b where it is 0.
    static V select(V mask, V a, V b) { return _mm256_blendv_epi8(b, a, mask); }

    static V add8(V a, V b) { return _mm256_add_epi8(a, b); }
    // Sums stop at 255 instead of wrapping: 200 + 100 gives 255, where add8 gives 44.
    static V adds_u8(V a, V b) { return _mm256_adds_epu8(a, b); }
    static V subs_u8(V a, V b) { return _mm256_subs_epu8(a, b); }
    static V cmpeq8(V a, V b) { return _mm256_cmpeq_epi8(a, b); }
    // Bytes compare as signed, so 0x80 counts as -128 and is below 0.
    static V cmpgt8(V a, V b) { return _mm256_cmpgt_epi8(a, b); }
    static V add16(V a, V b) { return _mm256_add_epi16(a, b); }
    static V sub16(V a, V b) { return _mm256_sub_epi16(a, b); }
    static V mullo16(V a, V b) { return _mm256_mullo_epi16(a, b); }
    static V mulhi_u16(V a, V b) { return _mm256_mulhi_epu16(a, b); }
    static V srli16(V a, int n) { return _mm256_srli_epi16(a, n); }
    static V srai16(V a, int n) { return _mm256_srai_epi16(a, n); }
    static V add32(V a, V b) { return _mm256_add_epi32(a, b); }
    static V madd16(V a, V b) { return _mm256_madd_epi16(a, b); }
    static V srli32(V a, int n) { return _mm256_srli_epi32(a, n); }
    // Each half packs separately: the result holds a's low half, b's low, a's high, b's high.
    static V packs32(V a, V b) { return _mm256_packs_epi32(a, b); }
    static V packus16(V a, V b) { return _mm256_packus_epi16(a, b); }

    // Takes bytes 0-7 and 16-23 of each input, not 0-15; packus16 of the unpacklo8 and unpackhi8
    // results therefore restores the original order.
    static V unpacklo8(V a, V b) { return _mm256_unpacklo_epi8(a, b); }
    static V unpackhi8(V a, V b) { return _mm256_unpackhi_epi8(a, b); }
    static V unpacklo16(V a, V b) { return _mm256_unpacklo_epi16(a, b); }
    static V unpackhi16(V a, V b) { return _mm256_unpackhi_epi16(a, b); }
    static V unpacklo32(V a, V b) { return _mm256_unpacklo_epi32(a, b); }
    static V unpackhi32(V a, V b) { return _mm256_unpackhi_epi32(a, b); }
    static V unpacklo64(V a, V b) { return _mm256_unpacklo_epi64(a, b); }
    static V unpackhi64(V a, V b) { return _mm256_unpackhi_epi64(a, b); }
};

}  // namespace base::simd

#endif
