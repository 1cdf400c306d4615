// The four-neighbour average written once over the lane width (base/simd/lanes.h), for the SSE2
// and AVX2 loops of the texture and the screen blurs; internal to each file that includes it.
#pragma once

#include "base/simd/lanes.h"

namespace gfx::simd {
namespace {

// A vector of bytes averaged with three others, channel by channel: (a + b + c + d) >> 2.
template <class L>
inline typename L::V average_of_four(typename L::V a, typename L::V b, typename L::V c,
                                     typename L::V d) {
    const auto zero = L::zero();
    const auto lo = L::add16(L::add16(L::unpacklo8(a, zero), L::unpacklo8(b, zero)),
                             L::add16(L::unpacklo8(c, zero), L::unpacklo8(d, zero)));
    const auto hi = L::add16(L::add16(L::unpackhi8(a, zero), L::unpackhi8(b, zero)),
                             L::add16(L::unpackhi8(c, zero), L::unpackhi8(d, zero)));
    return L::packus16(L::srli16(lo, 2), L::srli16(hi, 2));
}

}  // namespace
}  // namespace gfx::simd
