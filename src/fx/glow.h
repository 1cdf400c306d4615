// A soft round spot of light, brightest at the centre, merged by taking the larger value.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace fx {

// Each colour byte within the radius becomes max(byte, c - c * d2 / r2), with d2 the squared
// distance to the centre and c the colour's byte for that channel; the fourth bytes and the
// pixels outside the disc stay as they were. A radius of 0 draws nothing.
void draw_radial_glow(gfx::ScreenBuffer& destination, std::int16_t centre_x, std::int16_t centre_y,
                      std::uint16_t radius, std::uint8_t red, std::uint8_t green,
                      std::uint8_t blue);

}  // namespace fx
