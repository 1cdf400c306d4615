// Three whirlpools wandering over the screen on sine paths, drawn through the grid mapper.
#pragma once

#include <cstdint>

#include "fx/uv_grid.h"
#include "gfx/types.h"

namespace fx {

struct VortexPoint {
    std::uint8_t angle;
    std::uint8_t depth;
};

// Angle (0 along +y, growing towards +x) and depth 512 / distance of the grid point (gx, gy)
// seen from the centre of the given phase at tick T. On the centre itself both are 0.
VortexPoint vortex_point(int grid_x, int grid_y, std::uint8_t phase, std::uint16_t tick);

// Fills the grid with the summed angles and depths of the three centres (phases 0, 85, 170).
// The angles of the points it meets are kept for later calls (see angle_memo.h).
void build_vortex_grid(UVGrid& grid, std::uint16_t tick);
// Works out now, at start-up, every angle and depth a frame can ask for (some 640 KB kept),
// rather than in the first frames that draw a vortex.
void prepare_vortex();

namespace reference {
// Every angle computed afresh.
void build_vortex_grid(UVGrid& grid, std::uint16_t tick);
}  // namespace reference

// build_vortex_grid, then draw_uv_grid (its rows of blocks spread over the threads of
// `strips`): overwrites every destination pixel.
void draw_triple_vortex(gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                        std::uint16_t tick, const gfx::Strips& strips = gfx::Strips::serial());

}  // namespace fx
