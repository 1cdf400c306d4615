// The cross-fade's mix and loop written once over the lane width (base/simd/lanes.h), for the
// SSE2 and the AVX2 blends; internal to each file that includes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "base/simd/lanes.h"
#include "gfx/types.h"

namespace fx::simd {
namespace {

// A vector of pixels mixed, a * w + b * (255 - w) per byte, the weights one 16-bit lane per byte
// (w_lo for the low half's bytes, w_hi for the high half's); the fourth bytes are keep's.
template <class L>
inline typename L::V mix(typename L::V a, typename L::V b, typename L::V w_lo, typename L::V w_hi,
                         typename L::V keep) {
    // A byte unpacked above a zero byte is the byte times 256, so the high word of its product
    // with w is (byte * w) >> 8.
    const auto zero = L::zero();
    const auto full = L::set16(255);
#if defined(__wasm_simd128__)
    // WebAssembly has no high-word product (Emscripten builds it of two widening products and a
    // shuffle): the low word of byte * w, at most 65025, shifted down instead, twice as fast there.
    const auto p_lo = L::srli16(L::mullo16(L::unpacklo8(a, zero), w_lo), 8);
    const auto p_hi = L::srli16(L::mullo16(L::unpackhi8(a, zero), w_hi), 8);
    const auto q_lo = L::srli16(L::mullo16(L::unpacklo8(b, zero), L::sub16(full, w_lo)), 8);
    const auto q_hi = L::srli16(L::mullo16(L::unpackhi8(b, zero), L::sub16(full, w_hi)), 8);
#else
    const auto p_lo = L::mulhi_u16(L::unpacklo8(zero, a), w_lo);
    const auto p_hi = L::mulhi_u16(L::unpackhi8(zero, a), w_hi);
    const auto q_lo = L::mulhi_u16(L::unpacklo8(zero, b), L::sub16(full, w_lo));
    const auto q_hi = L::mulhi_u16(L::unpackhi8(zero, b), L::sub16(full, w_hi));
#endif
    // Both terms are at most 254, so adding the words before packing cannot lose anything
    // and the pack saturates exactly like min(255, p + q).
    const auto mixed = L::packus16(L::add16(p_lo, q_lo), L::add16(p_hi, q_hi));
    const auto fourth = L::set32(std::int32_t(0xFF000000u));
    return L::bit_or(L::and_not(fourth, mixed), L::bit_and(fourth, keep));
}

template <class L>
inline void crossfade(std::uint8_t weight, const gfx::ScreenBuffer& first,
                      const gfx::ScreenBuffer& second, gfx::ScreenBuffer& destination) {
    static_assert(gfx::ScreenBuffer::kBytes % L::kBytes == 0 &&
                  alignof(gfx::ScreenBuffer) >= L::kBytes);
    const std::uint8_t* a = first.bytes.data();
    const std::uint8_t* b = second.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    const auto w = L::set16(weight);
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes; i += L::kBytes)
        L::store(d + i, mix<L>(L::load(a + i), L::load(b + i), w, w, L::load(d + i)));
}

}  // namespace
}  // namespace fx::simd
