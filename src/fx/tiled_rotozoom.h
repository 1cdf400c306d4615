// Forty 40 x 40 tiles, each turned and scaled about its own centre by the same angle and zoom.
#pragma once

#include <cstdint>

#include "gfx/types.h"

namespace fx {

// Angle: 256 units per turn. Zoom z: about z / 8 source pixels per destination pixel (8 is
// nearly 1:1, 0 freezes each tile to its centre pixel). Only destination pixels whose source
// position falls inside the tile are written. Source and destination must be different buffers.
void draw_tiled_rotozoom(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination,
                         std::uint8_t angle, std::uint8_t zoom);

}  // namespace fx
