// Whole-screen combines: copy, saturating add, and add of what a source byte has above a bias.
#pragma once

#include <cstdint>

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

// The plain byte loop combine_screens is checked against.
namespace reference {
void combine_screens(CombineMode mode, const gfx::ScreenBuffer& source,
                     gfx::ScreenBuffer& destination, std::uint8_t combine_bias);
}  // namespace reference

}  // namespace fx
