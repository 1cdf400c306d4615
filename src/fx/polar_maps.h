// The polar and lens coordinate maps: per-pixel (angle, depth) and (u, v) pairs.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "base/simd.h"

namespace fx {

// A per-pixel map of two bytes per entry, row-major, top row first: (angle, depth) for a
// polar map, (u, v) for a lens map.
template <int W, int H>
struct CoordMap {
    static constexpr int kWidth = W;
    static constexpr int kHeight = H;
    static constexpr std::size_t kBytes = std::size_t(W) * H * 2;
    std::array<std::uint8_t, kBytes> bytes{};

    const std::uint8_t* at(int x, int y) const {
        return bytes.data() + (std::size_t(y) * W + x) * 2;
    }
};

// The maps the start-up builds: two screen polar maps and the distance map (320 x 200), the
// small tunnel map (64 x 50) and the lens (160 x 100).
using ScreenPolarMap = CoordMap<320, 200>;
using SmallPolarMap = CoordMap<64, 50>;
using LensMap = CoordMap<160, 100>;

// Both values are 16-bit; callers keep the low byte (an angle of -64 is 192, a depth of 3000
// is 184).
struct PolarPoint {
    std::int16_t angle;
    std::int16_t depth;
};

// Angle of (x, y) in 256 units per turn (0 along +x, 64 along +y) and depth K / r, or r when K
// is 0. The row y = 0 is taken as y = 1, so r is never below 1.
PolarPoint polar_point(std::int16_t x, std::int16_t y, std::int16_t depth_constant);

// The low bytes of polar_point, what the fields summed per frame keep of it; the angles of points
// near the origin are computed once and kept (see angle_memo.h).
struct PolarBytes {
    std::uint8_t angle, depth;
};
PolarBytes polar_point_bytes(std::int16_t x, std::int16_t y, std::int16_t depth_constant);
// Works out now, at start-up, the kept angles (512 KB) of the points with x_from <= x < x_to and
// y_from <= y < y_to, rather than in the first frames that ask for them.
void prepare_polar_points(int x_from, int x_to, int y_from, int y_to);

// polar_point_bytes of the points (x[i], y), into out[i]: the depths four at a time where the
// processor has AVX2.
void polar_row_bytes(std::span<const std::int16_t> x, std::int16_t y, std::int16_t depth_constant,
                     PolarBytes* out);

// The same at a chosen level (the portable loop, AVX2), so that each version this processor runs
// can be checked against polar_point_bytes.
namespace detail {
void polar_row_bytes(base::simd::Level level, std::span<const std::int16_t> x, std::int16_t y,
                     std::int16_t depth_constant, PolarBytes* out);
}  // namespace detail

// Writes width x height (angle, depth) pairs; the point (0, 0) lies at column
// width / 2 + centre_offset_x, row height / 2 + centre_offset_y. The destination must hold
// 2 * width * height bytes (std::invalid_argument otherwise; nothing is written then).
void build_polar_map(std::span<std::uint8_t> destination, int width, int height,
                     std::int16_t centre_offset_x, std::int16_t centre_offset_y,
                     std::int16_t depth_constant);

// A 320 x 200 polar map, depth constant 255, centred on column 160 - shift_x, row 100 - shift_y.
void build_screen_polar_map(ScreenPolarMap& destination, std::int16_t shift_x,
                            std::int16_t shift_y);

// Writes width x height (u, v) pairs of a lens of the given radius centred on (centre_x,
// centre_y); the same size rule as build_polar_map.
void build_lens_map(std::span<std::uint8_t> destination, int width, int height,
                    std::int16_t centre_x, std::int16_t centre_y, std::int16_t radius,
                    std::int16_t divisor);

}  // namespace fx
