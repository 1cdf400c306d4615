// The vortex: per grid corner, the polar angles and inverse distances to three moving centres.
#include "fx/vortex.h"

#include <cmath>

#include "fx/angle_memo.h"
#include "gfx/sine_tables.h"

namespace fx {

namespace {

// atan2(x, y), not (y, x): the angle is measured from +y.
std::uint8_t vortex_angle(int px, int py) {
    return std::uint8_t(
        std::lrint(std::atan2(double(px), double(py)) * 128 / double(gfx::kPiSingle)));
}

std::uint8_t vortex_depth(int px, int py) {
    return std::uint8_t(std::lrint(512 / std::sqrt(double(px) * px + double(py) * py)));
}

// The centre of the given phase at tick T, as an offset from the grid's origin. Halving is an
// arithmetic shift (-127 becomes -64); the y path runs at half speed.
void centre(std::uint8_t phase, std::uint16_t tick, int& ox, int& oy) {
    const std::uint16_t t = std::uint16_t(tick + phase);
    ox = gfx::sine_table_8[t & 255] >> 1;
    oy = gfx::sine_table_8[((t >> 1) & 255) + 64] >> 1;
}

constexpr std::uint8_t kPhases[] = {0, 85, 170};

}  // namespace

VortexPoint vortex_point(int grid_x, int grid_y, std::uint8_t phase, std::uint16_t tick) {
    int ox, oy;
    centre(phase, tick, ox, oy);
    const int px = 8 * grid_x + ox, py = 8 * grid_y + oy;
    if (px == 0 && py == 0) return {0, 0};
    return {vortex_angle(px, py), vortex_depth(px, py)};
}

void build_vortex_grid(UVGrid& grid, std::uint16_t tick) {
    // The grid's points relative to the three centres recur frame after frame (only the centres
    // move, over a few hundred places): their angles are kept.
    static AngleMemo<vortex_angle> angles;
    int ox[3], oy[3];
    for (int k = 0; k < 3; ++k) centre(kPhases[k], tick, ox[k], oy[k]);
    std::uint8_t* out = grid.bytes.data();
    for (int gy = -13; gy <= 12; ++gy) {
        for (int gx = -21; gx <= 19; ++gx) {
            unsigned su = 0, sv = 0;
            for (int k = 0; k < 3; ++k) {
                const int px = 8 * gx + ox[k], py = 8 * gy + oy[k];
                if (px == 0 && py == 0) continue;
                su += angles(px, py);
                sv += vortex_depth(px, py);
            }
            *out++ = std::uint8_t(su + 4 * sv + tick);
            *out++ = std::uint8_t(sv);
        }
    }
}

namespace reference {

void build_vortex_grid(UVGrid& grid, std::uint16_t tick) {
    std::uint8_t* out = grid.bytes.data();
    for (int gy = -13; gy <= 12; ++gy) {
        for (int gx = -21; gx <= 19; ++gx) {
            unsigned su = 0, sv = 0;
            for (std::uint8_t phase : kPhases) {
                const std::uint16_t t = std::uint16_t(tick + phase);
                const int px = 8 * gx + (gfx::sine_table_8[t & 255] >> 1);
                const int py = 8 * gy + (gfx::sine_table_8[((t >> 1) & 255) + 64] >> 1);
                if (px == 0 && py == 0) continue;
                su += std::uint8_t(
                    std::lrint(std::atan2(double(px), double(py)) * 128 / double(gfx::kPiSingle)));
                sv += std::uint8_t(std::lrint(512 / std::sqrt(double(px) * px + double(py) * py)));
            }
            *out++ = std::uint8_t(su + 4 * sv + tick);
            *out++ = std::uint8_t(sv);
        }
    }
}

}  // namespace reference

void draw_triple_vortex(gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                        std::uint16_t tick, const gfx::Strips& strips) {
    UVGrid grid;
    build_vortex_grid(grid, tick);
    draw_uv_grid(grid, destination, texture, strips);
}

}  // namespace fx
