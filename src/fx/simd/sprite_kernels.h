// The sprite blitter's pixel operations written once over the lane width (base/simd/lanes.h), for
// its SSE2 and AVX2 loops; internal to each file that includes it.
#pragma once

#include <cstdint>

#include "base/simd/lanes.h"
#include "fx/sprite_parts.h"

namespace fx::sprite_parts {
namespace {

// Each operation combines a vector of texels with as many screen pixels and returns the new blue,
// green and red (the fourth byte is restored by the caller).
template <class L>
struct Copy {
    using V = typename L::V;
    static V apply(V t, V, const OpContext&) { return t; }
};
template <class L>
struct Add {
    using V = typename L::V;
    static V apply(V t, V d, const OpContext&) { return L::adds_u8(d, t); }
};
template <class L>
struct Sub {
    using V = typename L::V;
    static V apply(V t, V d, const OpContext&) { return L::subs_u8(d, t); }
};
template <class L>
struct Blend {
    using V = typename L::V;
    static V apply(V t, V d, const OpContext& c) {
        const V zero = L::zero();
        const V w = L::set16(c.weight), wc = L::set16(c.complement);
        // Both products are 8 x 8 -> 16 bits, of which only the high byte counts; the sum is at
        // most 254, so packing never saturates.
        const V lo = L::add16(L::srli16(L::mullo16(L::unpacklo8(d, zero), wc), 8),
                              L::srli16(L::mullo16(L::unpacklo8(t, zero), w), 8));
        const V hi = L::add16(L::srli16(L::mullo16(L::unpackhi8(d, zero), wc), 8),
                              L::srli16(L::mullo16(L::unpackhi8(t, zero), w), 8));
        return L::packus16(lo, hi);
    }
};

// One texel combined into the pixel at `out`, for the pixels past the last whole vector. Inlined
// into each loop, so that in the AVX2 one it is compiled with AVX2's encoding: legacy SSE code
// that runs while the upper halves of the vector registers hold values is many times slower on
// some processors, and a tail call from an AVX2 function skips the vzeroupper that would clear
// them.
template <template <class> class Op, bool Keyed>
[[gnu::always_inline]] inline void combine_one(std::uint32_t t, std::uint8_t* out,
                                               const OpContext& c) {
    if (Keyed && (t & kColour) == c.key) return;
    const std::uint32_t d = load_pixel(out);
    const __m128i n =
        Op<base::simd::Sse2Lanes>::apply(_mm_cvtsi32_si128(int(t)), _mm_cvtsi32_si128(int(d)), c);
    store_pixel(out, (std::uint32_t(_mm_cvtsi128_si32(n)) & kColour) | (d & ~kColour));
}

// The fetched texels [x, count) one at a time.
template <template <class> class Op, bool Keyed>
[[gnu::always_inline]] inline void combine_tail(const std::uint32_t* texels, std::uint8_t* out,
                                                int x, int count, const OpContext& c) {
    for (; x < count; ++x) combine_one<Op, Keyed>(texels[x], out + x * 4, c);
}

}  // namespace
}  // namespace fx::sprite_parts
