// The polar and lens maps, and the polar point they are made of.
#include "fx/polar_maps.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <stdexcept>

#include "fx/angle_memo.h"
#include "gfx/sine_tables.h"

namespace fx {

namespace {

// The row y = 0 is taken as y = 1.
double row_of(std::int16_t y) {
    return y == 0 ? 1.0 : double(y);
}

long polar_angle(double fx, double fy) {
    return std::lrint(std::atan2(fy, fx) * 128 / double(gfx::kPiSingle));
}

long polar_depth(double fx, double fy, std::int16_t depth_constant) {
    // lrint, not round: the depth constant 500 hits exact halves (62.5 at r = 8) that must go
    // to the even neighbour.
    const double r = std::sqrt(fx * fx + fy * fy);
    return depth_constant != 0 ? std::lrint(double(depth_constant) / r) : std::lrint(r);
}

std::uint8_t polar_angle_byte(int x, int y) {
    return std::uint8_t(polar_angle(x, row_of(std::int16_t(y))));
}

}  // namespace

PolarPoint polar_point(std::int16_t x, std::int16_t y, std::int16_t depth_constant) {
    const double fx = x, fy = row_of(y);
    // Wider results than 16 bits (round(r) reaches 46341) keep their low 16 bits.
    return {std::int16_t(polar_angle(fx, fy)), std::int16_t(polar_depth(fx, fy, depth_constant))};
}

namespace {

AngleMemo<polar_angle_byte>& kept_angles() {
    static AngleMemo<polar_angle_byte> angles;
    return angles;
}

#if SUNRISE_SIMD_AVX2
// The depths of whole fours of points, as polar_depth computes them: the squares and their sum
// are exact in double, the square root and the quotient rounded once each as there, and the
// conversion rounds to nearest, ties to even, as lrint does. Returns how many it did.
SUNRISE_TARGET_AVX2 std::size_t depth_bytes_avx2(const std::int16_t* x, std::size_t count,
                                                 std::int16_t y, std::int16_t depth_constant,
                                                 PolarBytes* out) {
    const __m256d fy = _mm256_set1_pd(row_of(y));
    const __m256d fy2 = _mm256_mul_pd(fy, fy);
    const __m256d k = _mm256_set1_pd(double(depth_constant));
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        std::int64_t four;
        std::memcpy(&four, x + i, 8);
        const __m256d fx = _mm256_cvtepi32_pd(_mm_cvtepi16_epi32(_mm_cvtsi64_si128(four)));
        const __m256d r = _mm256_sqrt_pd(_mm256_add_pd(_mm256_mul_pd(fx, fx), fy2));
        const __m128i depth = _mm256_cvtpd_epi32(depth_constant != 0 ? _mm256_div_pd(k, r) : r);
        alignas(16) std::int32_t d[4];
        _mm_store_si128(reinterpret_cast<__m128i*>(d), depth);
        for (int lane = 0; lane < 4; ++lane) out[i + lane].depth = std::uint8_t(d[lane]);
    }
    return i;
}
#endif

}  // namespace

void prepare_polar_points() {
    kept_angles();
}

PolarBytes polar_point_bytes(std::int16_t x, std::int16_t y, std::int16_t depth_constant) {
    return {kept_angles()(x, y), std::uint8_t(polar_depth(x, row_of(y), depth_constant))};
}

namespace detail {

void polar_row_bytes(base::simd::Level level, std::span<const std::int16_t> x, std::int16_t y,
                     std::int16_t depth_constant, PolarBytes* out) {
    std::size_t done = 0;
#if SUNRISE_SIMD_AVX2
    if (std::min(level, base::simd::best_level()) >= base::simd::Level::kAvx2)
        done = depth_bytes_avx2(x.data(), x.size(), y, depth_constant, out);
#endif
    (void)level;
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
