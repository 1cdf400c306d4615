// The grid mapper's block steps written once over the lane width (base/simd/lanes.h): SSE2 works
// one block at a time, AVX2 two neighbouring blocks, one in each 128-bit half. Internal to each
// file that includes it.
#pragma once

#include <cstdint>

#include "base/simd/lanes.h"

namespace fx::simd {
namespace {

// Eight rows of 16-bit lanes turned into eight columns, within each 128-bit half.
template <class L>
inline void transpose8x16(typename L::V m[8]) {
    const auto t0 = L::unpacklo16(m[0], m[1]), t1 = L::unpackhi16(m[0], m[1]);
    const auto t2 = L::unpacklo16(m[2], m[3]), t3 = L::unpackhi16(m[2], m[3]);
    const auto t4 = L::unpacklo16(m[4], m[5]), t5 = L::unpackhi16(m[4], m[5]);
    const auto t6 = L::unpacklo16(m[6], m[7]), t7 = L::unpackhi16(m[6], m[7]);
    const auto u0 = L::unpacklo32(t0, t2), u1 = L::unpackhi32(t0, t2);
    const auto u2 = L::unpacklo32(t1, t3), u3 = L::unpackhi32(t1, t3);
    const auto u4 = L::unpacklo32(t4, t6), u5 = L::unpackhi32(t4, t6);
    const auto u6 = L::unpacklo32(t5, t7), u7 = L::unpackhi32(t5, t7);
    m[0] = L::unpacklo64(u0, u4);
    m[1] = L::unpackhi64(u0, u4);
    m[2] = L::unpacklo64(u1, u5);
    m[3] = L::unpackhi64(u1, u5);
    m[4] = L::unpacklo64(u2, u6);
    m[5] = L::unpackhi64(u2, u6);
    m[6] = L::unpacklo64(u3, u7);
    m[7] = L::unpackhi64(u3, u7);
}

// A block's texel indices by screen row, from the 8.8 u and v of its left and right edges going
// down (the eight rows in the eight lanes of each half): pixel k of every row is the row's start
// plus k row steps, giving (V & 0xFF00) | (U >> 8) of all eight rows per pixel column, which the
// transpose turns into one vector per screen row.
template <class L>
inline void block_indices(typename L::V ul, typename L::V vl, typename L::V ur, typename L::V vr,
                          typename L::V index[8]) {
    const auto du = L::srai16(L::sub16(ur, ul), 3);
    const auto dv = L::srai16(L::sub16(vr, vl), 3);
    const auto high = L::set16(std::int16_t(0xFF00));
    auto u = ul, v = vl;
    for (int k = 0; k < 8; ++k) {
        index[k] = L::bit_or(L::bit_and(v, high), L::srli16(u, 8));
        u = L::add16(u, du);
        v = L::add16(v, dv);
    }
    transpose8x16<L>(index);
}

// A shaded block's light by screen row, from the shade of its left and right edges going down.
// The shade runs 0..0xFF00 without wrap. Its edge values are multiples of 32, so the row step
// (sr - sl) / 8 equals sr / 8 - sl / 8, which 16-bit lanes hold exactly even where the difference
// itself would not fit.
template <class L>
inline void block_light(typename L::V sl, typename L::V sr, typename L::V light[8]) {
    const auto ds = L::sub16(L::srli16(sr, 3), L::srli16(sl, 3));
    auto shade = sl;
    for (int k = 0; k < 8; ++k) {
        light[k] = L::srli16(shade, 8);
        shade = L::add16(shade, ds);
    }
    transpose8x16<L>(light);
}

}  // namespace
}  // namespace fx::simd
