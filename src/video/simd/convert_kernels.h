// The converters' packing and copying written once over the lane width (base/simd/lanes.h), for
// the SSE2 and the AVX2 loops; internal to each file that includes it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "base/simd/lanes.h"

namespace video::simd {
namespace {

// Each packs a 32-bit lane's blue, green and red. Blue and red sit in the low bytes of the
// lane's two 16-bit halves, so one multiply-add moves red beside blue; green is shifted in and
// the whole lane moved down once.
template <class L>
inline typename L::V pack_with(typename L::V p, int red_blue_mask, int red_factor, int green_mask,
                               int green_shift, int final_shift) {
    const auto rb =
        L::madd16(L::bit_and(p, L::set32(red_blue_mask)), L::set32(red_factor << 16 | 1));
    const auto g = L::srli32(L::bit_and(p, L::set32(green_mask)), green_shift);
    return L::srli32(L::bit_or(rb, g), final_shift);
}
// 5:6:5: red << 11 beside blue's top five bits, green's six bits at 8-13, all down by 3.
template <class L>
inline typename L::V pack_565(typename L::V p) {
    return pack_with<L>(p, 0x00F800F8, 1 << 11, 0xFC00, 2, 3);
}
// 5:5:5: red << 10, green's five bits at 8-12, all down by 3.
template <class L>
inline typename L::V pack_555(typename L::V p) {
    return pack_with<L>(p, 0x00F800F8, 1 << 10, 0xF800, 3, 3);
}
// 3:2:3: red << 5 beside blue's top three bits, green's two bits at 8-9, all down by 5.
template <class L>
inline typename L::V pack_332(typename L::V p) {
    return pack_with<L>(p, 0x00E000E0, 1 << 5, 0xC000, 6, 5);
}

// The equal-depth copy four vectors a step, then the library's memcpy for the rest.
template <class L>
inline void copy_pixels(const std::uint8_t* source, std::uint8_t* destination,
                        std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    constexpr std::size_t kStep = 4 * L::kBytes;
    const std::size_t bytes = std::size_t(pixel_count) * bytes_per_pixel;
    std::size_t i = 0;
    for (; i + kStep <= bytes; i += kStep) {
        const auto a = L::loadu(source + i), b = L::loadu(source + i + L::kBytes);
        const auto c = L::loadu(source + i + 2 * L::kBytes);
        const auto d = L::loadu(source + i + 3 * L::kBytes);
        L::storeu(destination + i, a), L::storeu(destination + i + L::kBytes, b);
        L::storeu(destination + i + 2 * L::kBytes, c),
            L::storeu(destination + i + 3 * L::kBytes, d);
    }
    std::memcpy(destination + i, source + i, bytes - i);
}

}  // namespace
}  // namespace video::simd
