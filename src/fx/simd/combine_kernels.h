// The pass of add_screens_above_biases written once over the lane width (base/simd/lanes.h): the
// SSE2 and the AVX2 loops are its two instances. Internal to each file that includes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fx/simd/combine.h"

namespace fx::simd {
namespace {

template <class Lanes>
inline void add_pass(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first) {
    using V = typename Lanes::V;
    static_assert(gfx::ScreenBuffer::kBytes % Lanes::kBytes == 0 &&
                  alignof(gfx::ScreenBuffer) >= Lanes::kBytes);
    const std::uint8_t* src[kMaxSources];
    V bias[kMaxSources];
    for (int k = 0; k < count; ++k) {
        src[k] = sources[k].screen->bytes.data();
        bias[k] = Lanes::set8(sources[k].bias);
    }
    const int first = from_first ? 1 : 0;
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes; i += Lanes::kBytes) {
        V v = Lanes::load((from_first ? src[0] : d) + i);
        for (int k = first; k < count; ++k)
            v = Lanes::adds_u8(v, Lanes::subs_u8(Lanes::load(src[k] + i), bias[k]));
        Lanes::store(d + i, v);
    }
}

}  // namespace
}  // namespace fx::simd
