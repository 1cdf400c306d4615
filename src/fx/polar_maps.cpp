// The polar and lens maps, and the polar point they are made of.
#include "fx/polar_maps.h"

#include <cmath>
#include <cstdlib>
#include <stdexcept>

#include "gfx/sine_tables.h"

namespace fx {

PolarPoint polar_point(std::int16_t x, std::int16_t y, std::int16_t depth_constant) {
    const double fx = x;
    const double fy = y == 0 ? 1.0 : double(y);
    // lrint, not round: the depth constant 500 hits exact halves (62.5 at r = 8) that must go
    // to the even neighbour.
    const long angle = std::lrint(std::atan2(fy, fx) * 128 / double(gfx::kPiSingle));
    const double r = std::sqrt(fx * fx + fy * fy);
    const long depth = depth_constant != 0 ? std::lrint(double(depth_constant) / r) : std::lrint(r);
    // Wider results than 16 bits (round(r) reaches 46341) keep their low 16 bits.
    return {std::int16_t(angle), std::int16_t(depth)};
}

namespace {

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
            const long u = std::lrint(s * double(dx) / double(divisor));
            const long v = std::lrint(s * double(dy) / double(divisor));
            *out++ = std::uint8_t(u);
            *out++ = std::uint8_t(v);
        }
    }
}

}  // namespace fx
