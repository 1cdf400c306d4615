// The grey conversion's step written once over the lane width (base/simd/lanes.h), for the SSE2
// and the AVX2 loops; internal to each file that includes it.
#pragma once

#include <cstdint>

#include "base/simd/lanes.h"

namespace gfx::simd {
namespace {

// The sum of blue, green and red of each 32-bit lane, in the lane's low 16 bits (the high 16 are
// 0): blue + red by one multiply-add of the masked even bytes, green added.
template <class L>
inline typename L::V colour_sums(typename L::V p) {
    const auto even = L::bit_and(p, L::set32(0x00FF00FF));
    const auto green = L::bit_and(L::srli32(p, 8), L::set32(0xFF));
    return L::add32(L::madd16(even, L::set16(1)), green);
}

// floor(s / 3) for s <= 765 is the high half of s * 43691, halved.
template <class L>
inline typename L::V thirds(typename L::V sums16) {
    return L::srli16(L::mulhi_u16(sums16, L::set16(43691)), 1);
}

// The greys of four vectors of pixels from src, as bytes in one vector: in order with SSE2; with
// AVX2 the packs work within each 128-bit half, so the groups of four come out as 0, 2, 4, 6,
// 1, 3, 5, 7.
template <class L>
inline typename L::V greys(const std::uint8_t* src) {
    const auto at = [src](int k) { return colour_sums<L>(L::load(src + L::kBytes * k)); };
    // The sums are below 32768, so the signed packs keep them.
    return L::packus16(thirds<L>(L::packs32(at(0), at(1))), thirds<L>(L::packs32(at(2), at(3))));
}

}  // namespace
}  // namespace gfx::simd
