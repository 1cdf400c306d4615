// The vortex: per grid corner, the polar angles and inverse distances to three moving centres.
#include "fx/vortex.h"

#include <cmath>

#include "gfx/sine_tables.h"

namespace fx {

VortexPoint vortex_point(int grid_x, int grid_y, std::uint8_t phase, std::uint16_t tick) {
    const std::uint16_t t = std::uint16_t(tick + phase);
    // Halving is an arithmetic shift (-127 becomes -64); the y path runs at half speed.
    const int px = 8 * grid_x + (gfx::sine_table_8[t & 255] >> 1);
    const int py = 8 * grid_y + (gfx::sine_table_8[((t >> 1) & 255) + 64] >> 1);
    if (px == 0 && py == 0) return {0, 0};
    // atan2(x, y), not (y, x): the angle is measured from +y.
    const long angle =
        std::lrint(std::atan2(double(px), double(py)) * 128 / double(gfx::kPiSingle));
    const long depth = std::lrint(512 / std::sqrt(double(px) * px + double(py) * py));
    return {std::uint8_t(angle), std::uint8_t(depth)};
}

void build_vortex_grid(UVGrid& grid, std::uint16_t tick) {
    std::uint8_t* out = grid.bytes.data();
    for (int gy = -13; gy <= 12; ++gy) {
        for (int gx = -21; gx <= 19; ++gx) {
            unsigned su = 0, sv = 0;
            for (std::uint8_t phase : {0, 85, 170}) {
                const VortexPoint p = vortex_point(gx, gy, phase, tick);
                su += p.angle;
                sv += p.depth;
            }
            *out++ = std::uint8_t(su + 4 * sv + tick);
            *out++ = std::uint8_t(sv);
        }
    }
}

void draw_triple_vortex(gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                        std::uint16_t tick) {
    UVGrid grid;
    build_vortex_grid(grid, tick);
    draw_uv_grid(grid, destination, texture);
}

}  // namespace fx
