// Voxel landscape: a height field with a colour map, projected cell by cell and drawn back to
// front.
#pragma once

#include <cstdint>

#include "base/simd.h"
#include "gfx/strips.h"
#include "gfx/types.h"

namespace fx {

// Filled by the caller before each call; camera_height comes back terrain-followed.
struct LandscapeParams {
    std::uint16_t position = 0;  // low byte: the map row under the camera, looking to higher rows
    std::int16_t camera_height = 0;  // above height 0; the ground height under the camera is added
    // Map rows drawn ahead of the camera, at least 1. Deliberate: 0 draws no row rather than
    // standing for 65536 rows, whose depths would leave the 16-bit range the projection needs.
    std::uint16_t depth_rows = 128;
};

// One map row's depths (z of the row, z_near of the next nearer one) and the cells' half-width.
struct VoxelRow {
    int z, z_near, half_width;
};

// Fills the half-open rectangle spanned by two corners (in either order) with one 4-byte value,
// clipped to the screen.
void fill_rect_clipped(gfx::ScreenBuffer& destination, int x0, int y0, int x1, int y1,
                       std::uint32_t value);

// Projects the cell at lateral index j of a row seen from eye height `eye_height`: its column
// reaches from its own top (height `top`, at depth z) down to `bottom` at the nearer row's depth.
void project_voxel_cell(gfx::ScreenBuffer& destination, const gfx::Projection& projection,
                        const VoxelRow& row, int j, int eye_height, int top, int bottom,
                        std::uint32_t value);

// Rows from depth_rows down to 1, each 2J + 1 cells wide, over what the screen already holds;
// nearer cells simply overwrite farther ones. The colour map's whole pixel, fourth byte included,
// is each cell's fill value.
void draw_voxel_landscape(gfx::ScreenBuffer& destination, const gfx::ByteMap& heights,
                          const gfx::Texture& colours, LandscapeParams& params,
                          const gfx::Projection& projection);

// The same with bands of the screen's columns drawn side by side on the threads of `strips`.
void draw_voxel_landscape(gfx::ScreenBuffer& destination, const gfx::ByteMap& heights,
                          const gfx::Texture& colours, LandscapeParams& params,
                          const gfx::Projection& projection, const gfx::Strips& strips);

// draw_voxel_landscape at a chosen level, for the tests.
namespace detail {
void draw_voxel_landscape(base::simd::Level level, gfx::ScreenBuffer& destination,
                          const gfx::ByteMap& heights, const gfx::Texture& colours,
                          LandscapeParams& params, const gfx::Projection& projection);
}  // namespace detail

namespace reference {
void draw_voxel_landscape(gfx::ScreenBuffer& destination, const gfx::ByteMap& heights,
                          const gfx::Texture& colours, LandscapeParams& params,
                          const gfx::Projection& projection);
}  // namespace reference

}  // namespace fx
