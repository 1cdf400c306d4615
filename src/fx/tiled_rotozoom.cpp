// Tiled rotozoom: one source position per tile cell, copied into all forty tiles.
#include "fx/tiled_rotozoom.h"

#include <cstring>

#include "gfx/sine_tables.h"

namespace fx {

namespace {

constexpr int kTile = 40;

struct Steps {
    int du_col, dv_col, du_row, dv_row, u_start, v_start;
};

Steps rotozoom_steps(std::uint8_t angle, std::uint8_t zoom) {
    const int sn = gfx::sine_table_8[angle];
    const int cs = gfx::sine_table_8[angle + 64];
    Steps s;
    // A quarter of each table value by arithmetic shift; the sine is negated before its shift,
    // so (-sn) >> 2 and -(sn >> 2) differ for sines that are not multiples of 4.
    s.du_col = (cs >> 2) * zoom;
    s.dv_col = (sn >> 2) * zoom;
    s.du_row = ((-sn) >> 2) * zoom;
    s.dv_row = (cs >> 2) * zoom;
    // 5120 is 20.0 in 8.8: destination cell (20, 20) samples the tile's centre.
    s.u_start = 5120 - 20 * (s.du_col + s.du_row);
    s.v_start = 5120 - 20 * (s.dv_col + s.dv_row);
    return s;
}

}  // namespace

// Cell by cell, each cell copied into all forty tiles at once; a variant that streams the
// screen in memory order through a table of cell offsets measured slower.
void draw_tiled_rotozoom(const gfx::ScreenBuffer& source, gfx::ScreenBuffer& destination,
                         std::uint8_t angle, std::uint8_t zoom) {
    const Steps s = rotozoom_steps(angle, zoom);
    for (int r = 0; r < kTile; ++r) {
        int u = s.u_start + r * s.du_row;
        int v = s.v_start + r * s.dv_row;
        for (int k = 0; k < kTile; ++k) {
            const int su = u >> 8, sv = v >> 8;
            if (su >= 0 && su < kTile && sv >= 0 && sv < kTile) {
                for (int i = 0; i < 8; ++i)
                    for (int j = 0; j < 5; ++j)
                        std::memcpy(destination.at(k + kTile * i, r + kTile * j),
                                    source.at(su + kTile * i, sv + kTile * j), 4);
            }
            u += s.du_col;
            v += s.dv_col;
        }
    }
}

}  // namespace fx
