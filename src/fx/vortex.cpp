// The vortex: per grid corner, the polar angles and inverse distances to three moving centres.
#include "fx/vortex.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <memory>

#include "fx/angle_memo.h"
#include "gfx/sine_tables.h"

namespace fx {

namespace {

// atan2(x, y), not (y, x): the angle is measured from +y.
std::uint8_t vortex_angle(int px, int py) {
    return std::uint8_t(
        std::lrint(std::atan2(double(px), double(py)) * 128 / double(gfx::kPiSingle)));
}

// By the squared distance, exact in a double.
std::uint8_t depth_of_squared(unsigned d2) {
    return std::uint8_t(std::lrint(512 / std::sqrt(double(d2))));
}

std::uint8_t vortex_depth(int px, int py) {
    return depth_of_squared(unsigned(px * px + py * py));
}

// 512 / distance depends on the squared distance alone, a whole number: kept from the first time
// each is asked for, 0 marking a cell not yet known (the few depths whose byte is 0, as at
// distance 1 or 2, are simply worked out again). The cells are relaxed atomics for the same
// reason as AngleMemo's.
class DepthMemo {
  public:
    DepthMemo() : cells_(std::make_unique<std::atomic<std::uint8_t>[]>(kDepthCells)) {}

    std::uint8_t operator()(int px, int py) {
        const unsigned d2 = unsigned(px * px + py * py);
        if (d2 >= unsigned(kDepthCells)) return vortex_depth(px, py);
        std::atomic<std::uint8_t>& cell = cells_[d2];
        std::uint8_t v = cell.load(std::memory_order_relaxed);
        if (v == 0) {
            v = depth_of_squared(d2);
            cell.store(v, std::memory_order_relaxed);
        }
        return v;
    }

    // Works out now the depths of the squared distances 1 to d2_last.
    void fill(unsigned d2_last) {
        for (unsigned d2 = 1; d2 <= d2_last && d2 < unsigned(kDepthCells); ++d2)
            cells_[d2].store(depth_of_squared(d2), std::memory_order_relaxed);
    }

  private:
    // The grid's points lie within 256 of each centre.
    static constexpr int kDepthCells = 2 * 256 * 256 + 1;
    std::unique_ptr<std::atomic<std::uint8_t>[]> cells_;
};

// The centre of the given phase at tick T, as an offset from the grid's origin. Halving is an
// arithmetic shift (-127 becomes -64); the y path runs at half speed.
void centre(std::uint8_t phase, std::uint16_t tick, int& ox, int& oy) {
    const std::uint16_t t = std::uint16_t(tick + phase);
    ox = gfx::sine_table_8[t & 255] >> 1;
    oy = gfx::sine_table_8[((t >> 1) & 255) + 64] >> 1;
}

// The grid's corners, in grid steps of 8 pixels.
constexpr int kGridLeft = -21, kGridRight = 19, kGridTop = -13, kGridBottom = 12;
// Every place a centre takes: the path repeats every 512 ticks, the same for each phase.
constexpr int kPathTicks = 512;

constexpr std::uint8_t kPhases[] = {0, 85, 170};

}  // namespace

VortexPoint vortex_point(int grid_x, int grid_y, std::uint8_t phase, std::uint16_t tick) {
    int ox, oy;
    centre(phase, tick, ox, oy);
    const int px = 8 * grid_x + ox, py = 8 * grid_y + oy;
    if (px == 0 && py == 0) return {0, 0};
    return {vortex_angle(px, py), vortex_depth(px, py)};
}

namespace {

// The grid's points relative to the three centres recur frame after frame (only the centres
// move, over a few hundred places): their angles and depths are kept.
struct Memos {
    AngleMemo<vortex_angle> angles;
    DepthMemo depths;
};

Memos& memos() {
    static Memos kept;
    return kept;
}

}  // namespace

void prepare_vortex() {
    // What any frame asks for: the grid's points seen from every place of the centres' path.
    int left = 0, right = 0, top = 0, bottom = 0;
    for (int t = 0; t < kPathTicks; ++t) {
        int ox, oy;
        centre(0, std::uint16_t(t), ox, oy);
        left = std::min(left, ox), right = std::max(right, ox);
        top = std::min(top, oy), bottom = std::max(bottom, oy);
    }
    const int x_from = 8 * kGridLeft + left, x_to = 8 * kGridRight + right + 1;
    const int y_from = 8 * kGridTop + top, y_to = 8 * kGridBottom + bottom + 1;
    auto& [angles, depths] = memos();
    angles.fill(x_from, x_to, y_from, y_to);
    const auto square = [](int v) { return unsigned(v * v); };
    depths.fill(std::max(square(x_from), square(x_to - 1)) +
                std::max(square(y_from), square(y_to - 1)));
}

void build_vortex_grid(UVGrid& grid, std::uint16_t tick) {
    auto& [angles, depths] = memos();
    int ox[3], oy[3];
    for (int k = 0; k < 3; ++k) centre(kPhases[k], tick, ox[k], oy[k]);
    std::uint8_t* out = grid.bytes.data();
    for (int gy = kGridTop; gy <= kGridBottom; ++gy) {
        for (int gx = kGridLeft; gx <= kGridRight; ++gx) {
            unsigned su = 0, sv = 0;
            for (int k = 0; k < 3; ++k) {
                const int px = 8 * gx + ox[k], py = 8 * gy + oy[k];
                if (px == 0 && py == 0) continue;
                su += angles(px, py);
                sv += depths(px, py);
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
