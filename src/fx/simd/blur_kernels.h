// The screen blurs' spans between separate buffers written once over the lane width
// (base/simd/lanes.h), for the SSE2 and the AVX2 loops; internal to each file that includes it.
#pragma once

#include <cstdint>

#include "base/simd/lanes.h"
#include "gfx/blur_lanes.h"
#include "gfx/simd/blur_kernels.h"
#include "gfx/types.h"

namespace fx::simd {
namespace {

constexpr int kSpanW = gfx::ScreenBuffer::kWidth;

// A vector of inner pixels' bytes of the masked blur. Every case's value is computed for every
// byte and the count picks one; division by 3 is a multiplication by 43691 / 2^17, exact for sums
// up to 765.
template <class L>
inline typename L::V masked(const std::uint8_t* s, const std::uint8_t* k) {
    constexpr int up = -kSpanW * 4, left = -4, right = 4, down = kSpanW * 4;
    const auto zero = L::zero();
    const auto own_key = L::loadu(k);
    const int offsets[4] = {up, left, right, down};
    auto count = zero;  // minus the number of accepted neighbours, per byte
    auto sum_lo = zero, sum_hi = zero, all_lo = zero, all_hi = zero;
    for (int offset : offsets) {
        const auto src = L::loadu(s + offset);
        const auto accepted = L::cmpgt8(L::loadu(k + offset), own_key);  // signed bytes
        count = L::add8(count, accepted);
        const auto taken = L::bit_and(src, accepted);
        sum_lo = L::add16(sum_lo, L::unpacklo8(taken, zero));
        sum_hi = L::add16(sum_hi, L::unpackhi8(taken, zero));
        all_lo = L::add16(all_lo, L::unpacklo8(src, zero));
        all_hi = L::add16(all_hi, L::unpackhi8(src, zero));
    }
    const auto own = L::loadu(s);
    const auto third = L::set16(43691);
    // Counts 0 and 4 share (all four) >> 2.
    const auto by4 = L::packus16(L::srli16(all_lo, 2), L::srli16(all_hi, 2));
    const auto with_own = L::packus16(L::srli16(L::add16(sum_lo, L::unpacklo8(own, zero)), 1),
                                      L::srli16(L::add16(sum_hi, L::unpackhi8(own, zero)), 1));
    const auto by2 = L::packus16(L::srli16(sum_lo, 1), L::srli16(sum_hi, 1));
    const auto by3 = L::packus16(L::srli16(L::mulhi_u16(sum_lo, third), 1),
                                 L::srli16(L::mulhi_u16(sum_hi, third), 1));
    const auto is1 = L::cmpeq8(count, L::set8(-1));
    const auto is2 = L::cmpeq8(count, L::set8(-2));
    const auto is3 = L::cmpeq8(count, L::set8(-3));
    auto v = L::and_not(L::bit_or(L::bit_or(is1, is2), is3), by4);
    v = L::bit_or(v, L::bit_and(is1, with_own));
    v = L::bit_or(v, L::bit_and(is2, by2));
    return L::bit_or(v, L::bit_and(is3, by3));
}

// Inner pixels [from, to) of the plain blur, a whole number of vectors, the fourth bytes kept.
template <class L>
inline void plain_span(const std::uint8_t* s, std::uint8_t* d, int from, int to) {
    constexpr int kStep = L::kBytes / 4;
    const auto fourth = L::set32(int(~gfx::blur_lanes::kColour));
    for (int p = from; p < to; p += kStep) {
        const std::uint8_t* q = s + p * 4;
        const auto v = gfx::simd::average_of_four<L>(L::loadu(q - kSpanW * 4), L::loadu(q - 4),
                                                     L::loadu(q + 4), L::loadu(q + kSpanW * 4));
        L::storeu(d + p * 4, L::select(fourth, L::loadu(d + p * 4), v));
    }
}

// Inner pixels [from, to) of the masked blur, the same way.
template <class L>
inline void masked_span(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                        int to) {
    constexpr int kStep = L::kBytes / 4;
    const auto fourth = L::set32(int(~gfx::blur_lanes::kColour));
    for (int p = from; p < to; p += kStep) {
        const int o = p * 4;
        L::storeu(d + o, L::select(fourth, L::loadu(d + o), masked<L>(s + o, k + o)));
    }
}

// The inner rows (1 to 198) of the in-place blur of the screen at d, written once for both chains
// (ChainSse2, ChainAvx2), the chain running on from row to row.
template <class Chain>
inline void in_place_rows(std::uint8_t* d) {
    using namespace gfx::blur_lanes;
    constexpr int W = kSpanW, kLastRow = int(gfx::ScreenBuffer::kPixels) - W;
    alignas(32) std::uint16_t room[(kHistory + 3 + W) * 4];
    std::uint16_t* partial = room + (kHistory + 3) * 4;  // whole registers from partial on
    const std::uint32_t left = gfx::load_pixel(d + (W - 1) * 4);
    start_chain(partial, left);
    typename Chain::V last = Chain::start(left);
    for (int p0 = W; p0 < kLastRow; p0 += W) {
        std::uint8_t* row = d + p0 * 4;
        Chain::sum_three(row - W * 4, row + 4, row + W * 4, W, partial);
        Chain::template row<true>(partial, W, last, row);
        continue_chain(partial, W);
    }
}

}  // namespace
}  // namespace fx::simd
