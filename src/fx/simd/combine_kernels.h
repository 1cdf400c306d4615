// The pass of add_screens_above_biases written once over the lane width (base/simd/lanes.h): the
// SSE2 and the AVX2 loops are its two instances. Internal to each file that includes it.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fx/simd/combine.h"

namespace fx::simd {
namespace {

// The pass for a known count of sources: the steps of a vector are straight-line code, with no
// branch on the sources left in the loop (the loop with them measured 15% slower or faster with
// nothing but where its jumps fell in memory).
template <class Lanes, int kCount, bool kFromFirst>
inline void add_counted(const typename Lanes::V* const* src, const typename Lanes::V* bias,
                        typename Lanes::V* out) {
    using V = typename Lanes::V;
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes / Lanes::kBytes; ++i) {
        V v = kFromFirst ? Lanes::load(src[0] + i) : Lanes::load(out + i);
        for (int k = kFromFirst ? 1 : 0; k < kCount; ++k)
            v = Lanes::adds_u8(v, Lanes::subs_u8(Lanes::load(src[k] + i), bias[k]));
        Lanes::store(out + i, v);
    }
}

template <class Lanes, int kCount>
inline void add_counted(const typename Lanes::V* const* src, const typename Lanes::V* bias,
                        typename Lanes::V* out, bool from_first) {
    if (from_first)
        add_counted<Lanes, kCount, true>(src, bias, out);
    else
        add_counted<Lanes, kCount, false>(src, bias, out);
}

template <class Lanes>
inline void add_pass(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first) {
    using V = typename Lanes::V;
    static_assert(gfx::ScreenBuffer::kBytes % Lanes::kBytes == 0 &&
                  alignof(gfx::ScreenBuffer) >= Lanes::kBytes);
    static_assert(kMaxSources == 8, "one case below for each count");
    const V* src[kMaxSources];
    V bias[kMaxSources];
    for (int k = 0; k < count; ++k) {
        src[k] = reinterpret_cast<const V*>(sources[k].screen->bytes.data());
        bias[k] = Lanes::set8(sources[k].bias);
    }
    auto* out = reinterpret_cast<V*>(d);
    switch (count) {
        case 1:
            return add_counted<Lanes, 1>(src, bias, out, from_first);
        case 2:
            return add_counted<Lanes, 2>(src, bias, out, from_first);
        case 3:
            return add_counted<Lanes, 3>(src, bias, out, from_first);
        case 4:
            return add_counted<Lanes, 4>(src, bias, out, from_first);
        case 5:
            return add_counted<Lanes, 5>(src, bias, out, from_first);
        case 6:
            return add_counted<Lanes, 6>(src, bias, out, from_first);
        case 7:
            return add_counted<Lanes, 7>(src, bias, out, from_first);
        case 8:
            return add_counted<Lanes, 8>(src, bias, out, from_first);
        default:
            return;
    }
}

}  // namespace
}  // namespace fx::simd
