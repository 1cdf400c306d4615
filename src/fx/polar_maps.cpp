// The polar and lens maps, and the polar point they are made of.
#include "fx/polar_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "fx/angle_memo.h"
#include "fx/simd/polar_maps.h"
#include "gfx/sine_tables.h"

namespace fx {

namespace {

// The row y = 0 is taken as y = 1.
double row_of(std::int16_t y) {
    // Keeps r at 1 or more, so the division in polar_depth has no zero divisor at the origin.
    return y == 0 ? 1.0 : double(y);
}

// atan2 spans -pi to pi, which scales to -128..128. Far out along -x the rows just above and below
// the axis round to 128 and -128, and both have the low byte 128, so the byte map has no seam
// there.
long polar_angle(double fx, double fy) {
    return std::lrint(std::atan2(fy, fx) * 128 / double(gfx::kPiSingle));
}

// A depth constant of 0 selects the plain distance instead of a quotient: the point (3, 4) has r =
// 5, so constant 255 gives 51 and constant 0 gives 5.
long polar_depth(double fx, double fy, std::int16_t depth_constant) {
    // lrint, not round: the depth constant 500 hits exact halves (62.5 at r = 8) that must go
    // to the even neighbour.
    const double r = std::sqrt(fx * fx + fy * fy);
    return depth_constant != 0 ? std::lrint(double(depth_constant) / r) : std::lrint(r);
}

// The form AngleMemo takes as its template argument: int coordinates in, low byte out. It must
// round exactly as polar_angle does, or memoised angles would differ from those of polar_point.
std::uint8_t polar_angle_byte(int x, int y) {
    return std::uint8_t(polar_angle(x, row_of(std::int16_t(y))));
}

}  // namespace

// With constant 0 the corner (-32768, -32768) has depth 46341, which is stored as -19195; its low
// byte is unaffected by the narrowing.
PolarPoint polar_point(std::int16_t x, std::int16_t y, std::int16_t depth_constant) {
    const double fx = x, fy = row_of(y);
    // Wider results than 16 bits (round(r) reaches 46341) keep their low 16 bits.
    return {std::int16_t(polar_angle(fx, fy)), std::int16_t(polar_depth(fx, fy, depth_constant))};
}

namespace {

// One memo, constructed on the first call, serves prepare_polar_points, polar_point_bytes and
// polar_row_bytes, so an angle kept for one of them is there for the others.
AngleMemo<polar_angle_byte>& kept_angles() {
    static AngleMemo<polar_angle_byte> angles;
    return angles;
}

}  // namespace

void prepare_polar_points(int x_from, int x_to, int y_from, int y_to) {
    kept_angles().fill(x_from, x_to, y_from, y_to);
}

// Just the angle comes from the memo, since it depends on x and y alone; the depth also varies
// with depth_constant and is worked out on each call.
PolarBytes polar_point_bytes(std::int16_t x, std::int16_t y, std::int16_t depth_constant) {
    return {kept_angles()(x, y), std::uint8_t(polar_depth(x, row_of(y), depth_constant))};
}

namespace detail {

// Fills the row in two passes, depths first and angles second; out must have room for x.size()
// entries.
void polar_row_bytes(base::simd::Level level, std::span<const std::int16_t> x, std::int16_t y,
                     std::int16_t depth_constant, PolarBytes* out) {
    using VectorPartFn =
        std::size_t (*)(const std::int16_t*, std::size_t, double, std::int16_t, PolarBytes*);
    // The portable entry reports 0 points done, which leaves the whole row to the scalar loop
    // below.
    const base::simd::Versions<VectorPartFn> vector_part = {
        [](const std::int16_t*, std::size_t, double, std::int16_t, PolarBytes*) {
            return std::size_t(0);
        },
        nullptr, SUNRISE_AVX2(simd::depth_bytes_avx2)};
    // The min keeps a requested level from selecting instructions this processor lacks.
    const std::size_t done = vector_part.at(std::min(level, base::simd::best_level()))(
        x.data(), x.size(), row_of(y), depth_constant, out);
    // Continues where the vector part stopped: if it reports 8 of 10 points, this does points 8
    // and 9.
    for (std::size_t i = done; i < x.size(); ++i)
        out[i].depth = std::uint8_t(polar_depth(x[i], row_of(y), depth_constant));
    AngleMemo<polar_angle_byte>& angles = kept_angles();
    for (std::size_t i = 0; i < x.size(); ++i) out[i].angle = angles(x[i], y);
}

}  // namespace detail

void polar_row_bytes(std::span<const std::int16_t> x, std::int16_t y, std::int16_t depth_constant,
                     PolarBytes* out) {
    detail::polar_row_bytes(base::simd::best_level(), x, y, depth_constant, out);
}

namespace {

// Negative sizes are rejected first, because converted to size_t they would turn into huge or
// wrapped products. A zero width or height passes, and the loops then write nothing.
void check_map_size(std::span<std::uint8_t> destination, int width, int height) {
    if (width < 0 || height < 0 || destination.size() < std::size_t(width) * height * 2)
        throw std::invalid_argument("coordinate map destination too small");
}

}  // namespace

void build_polar_map(std::span<std::uint8_t> destination, int width, int height,
                     std::int16_t centre_offset_x, std::int16_t centre_offset_y,
                     std::int16_t depth_constant) {
    check_map_size(destination, width, height);
    std::uint8_t* out = destination.data();
    // The division truncates toward zero, so odd sizes agree with height / 2: height 5 without an
    // offset starts at -2, and row 2 is y = 0.
    const int y0 = -height / 2 - centre_offset_y;
    const int x0 = -width / 2 - centre_offset_x;
    for (int row = 0; row < height; ++row) {
        for (int column = 0; column < width; ++column) {
            const PolarPoint p =
                polar_point(std::int16_t(x0 + column), std::int16_t(y0 + row), depth_constant);
            *out++ = std::uint8_t(p.angle);
            *out++ = std::uint8_t(p.depth);
        }
    }
}

// The shifts are negated because a positive centre offset moves the centre right and down: shift_x
// = 10 makes x0 = -150, so column 150 is x = 0. As r is at least 1, constant 255 keeps each depth
// within one byte.
void build_screen_polar_map(ScreenPolarMap& destination, std::int16_t shift_x,
                            std::int16_t shift_y) {
    build_polar_map(destination.bytes, ScreenPolarMap::kWidth, ScreenPolarMap::kHeight,
                    std::int16_t(-shift_x), std::int16_t(-shift_y), 255);
}

void build_lens_map(std::span<std::uint8_t> destination, int width, int height,
                    std::int16_t centre_x, std::int16_t centre_y, std::int16_t radius,
                    std::int16_t divisor) {
    check_map_size(destination, width, height);
    std::uint8_t* out = destination.data();
    const long r2 = long(radius) * radius;
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const long dx = x - centre_x;
            const long dy = y - centre_y;
            // Outside the circle the absolute value turns the lens into its mirror image.
            const double s = std::sqrt(double(std::labs(r2 - dx * dx - dy * dy))) - 128;
            // The pair is a signed displacement kept as low bytes. With radius 130, dx = 50, dy =
            // 0 and divisor 100, the root is 120, s is -8 and u is -4, stored as 252. The sign of
            // s, and so the direction, flips where the root passes 128.
            const long u = std::lrint(s * double(dx) / double(divisor));
            const long v = std::lrint(s * double(dy) / double(divisor));
            *out++ = std::uint8_t(u);
            *out++ = std::uint8_t(v);
        }
    }
}

}  // namespace fx
