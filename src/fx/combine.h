// Whole-screen combines: copy, saturating add, and add of what a source byte has above a bias.
#pragma once

#include <cstdint>

#include "base/simd.h"
#include "gfx/types.h"

namespace fx {

// Every byte of every pixel, the fourth included, is combined the same way.
enum class CombineMode : std::uint8_t {
    kCopy = 0,          // d = s
    kAdd = 2,           // d = min(255, d + s)
    kAddAboveBias = 6,  // d = min(255, d + max(0, s - bias))
};

// Changes the destination in place; the bias is read by kAddAboveBias only. Any other mode
// value leaves the destination as it was.
void combine_screens(CombineMode mode, const gfx::ScreenBuffer& source,
                     gfx::ScreenBuffer& destination, std::uint8_t combine_bias);

// Several screens added above their biases in one pass: the same bytes as
//     combine_screens(kCopy, *sources[0].screen, destination, 0)  (kFromFirst only)
//     combine_screens(kAddAboveBias, *sources[k].screen, destination, sources[k].bias)
// for each source in order (from the second on with kFromFirst, whose first bias is not read).
// A source that is the destination itself is read as those calls would read it.
struct BiasedScreen {
    const gfx::ScreenBuffer* screen;
    std::uint8_t bias;
};
enum class AddOnto : std::uint8_t { kDestination, kFromFirst };
void add_screens_above_biases(const BiasedScreen* sources, int count,
                              gfx::ScreenBuffer& destination, AddOnto onto);

// The plain byte loops the functions above are checked against.
namespace reference {
void combine_screens(CombineMode mode, const gfx::ScreenBuffer& source,
                     gfx::ScreenBuffer& destination, std::uint8_t combine_bias);
void add_screens_above_biases(const BiasedScreen* sources, int count,
                              gfx::ScreenBuffer& destination, AddOnto onto);
}  // namespace reference

// add_screens_above_biases at a chosen level, for the tests.
namespace detail {
void add_screens_above_biases(base::simd::Level level, const BiasedScreen* sources, int count,
                              gfx::ScreenBuffer& destination, AddOnto onto);
}  // namespace detail

}  // namespace fx
