// Rotated and scaled texture mapper: a floating-point set-up once per call, then stepped 8.8
// coordinates.
#include "fx/rotozoom.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <optional>

#include "base/simd.h"
#include "fx/simd/rotozoom_sse2.h"

namespace fx {

namespace {

// The set-up runs in extended precision, as the demo's FPU code does.
constexpr long double kPi = 3.141592653589793238462643383279502884L;

// A conversion that stores an out-of-range or not-a-number value yields the integer indefinite
// (the lowest value), as the FPU's integer stores do; the low bits of that are 0. Scale 0 gets
// there through a division by zero.
std::int32_t to_int32(long double x) {
    const long double r = std::nearbyint(x);
    if (!(r >= -2147483648.0L && r <= 2147483647.0L)) return INT32_MIN;
    return std::int32_t(r);
}
std::int16_t to_int16(long double x) {
    const long double r = std::nearbyint(x);
    if (!(r >= -32768.0L && r <= 32767.0L)) return INT16_MIN;
    return std::int16_t(r);
}

int count16(std::int16_t n) {
    return n == 0 ? 65536 : std::uint16_t(n);
}

// What a call draws: rows, pixels per row and pixels from row to row, and the set-up.
struct Rectangle {
    int rows, width, skip;
    RotationSetup setup;
};

// The rectangle, or nothing when it does not fit; either way the row counter is left 0.
std::optional<Rectangle> start(std::span<std::uint8_t> destination, RotationParams& p) {
    const int rows = count16(p.height);
    const int width = count16(p.width);
    p.height = 0;
    const long long stride = p.stride;
    const long long need = (rows - 1) * stride + width;  // pixels from the first to the last
    if (stride < 0 || need * 4 > (long long)destination.size()) return std::nullopt;
    return Rectangle{rows, width, int(stride) - width, rotation_setup(p)};
}

using gfx::load_pixel;

}  // namespace

RotationSetup rotation_setup(const RotationParams& p) {
    const float theta = float(kPi * p.angle / 128);
    const long double c = std::cos((long double)theta), s = std::sin((long double)theta);
    RotationSetup r{};
    r.du_dx = to_int16(c * p.scale_x);
    r.dv_dx = to_int16(s * p.scale_y);
    r.dv_dy = to_int16(c * p.scale_y);
    r.du_dy = to_int16(-s * p.scale_y);
    const long double u = 256.0L *
                          ((long double)(p.pivot_x + p.offset_x) * p.scale_x -
                           ((long double)r.du_dx * p.pivot_x + (long double)r.du_dy * p.pivot_y)) /
                          p.scale_x;
    const long double v = 256.0L *
                          ((long double)(p.pivot_y + p.offset_y) * p.scale_y -
                           ((long double)r.dv_dx * p.pivot_x + (long double)r.dv_dy * p.pivot_y)) /
                          p.scale_y;
    r.u_start = std::uint16_t(to_int32(u));
    r.v_start = std::uint16_t(to_int32(v));
    return r;
}

namespace {

int no_row_head(const std::uint8_t*, std::uint8_t*, std::uint16_t, std::uint16_t, std::uint16_t,
                std::uint16_t, int) {
    return 0;
}

// Each row's first texels as far as kRowHead goes (a level's vector step, inlined), then the plain
// loop for the rest.
template <int (*kRowHead)(const std::uint8_t* tex, std::uint8_t* out, std::uint16_t u,
                          std::uint16_t v, std::uint16_t du, std::uint16_t dv, int width)>
void draw_rows(const gfx::Texture& source, std::span<std::uint8_t> destination,
               RotationParams& params) {
    const std::optional<Rectangle> rectangle = start(destination, params);
    if (!rectangle) return;
    const auto [rows, width, skip, s] = *rectangle;
    const std::uint8_t* tex = source.bytes.data();
    std::uint8_t* out = destination.data();
    const std::uint16_t du = std::uint16_t(s.du_dx), dv = std::uint16_t(s.dv_dx);
    std::uint16_t row_u = s.u_start, row_v = s.v_start;
    for (int r = 0; r < rows; ++r) {
        std::uint16_t u = row_u, v = row_v;
        int x = kRowHead(tex, out, u, v, du, dv, width);
        out += x * 4;
        u = std::uint16_t(u + x * du);
        v = std::uint16_t(v + x * dv);
        for (; x < width; ++x) {
            std::memcpy(out, tex + ((v & 0xFF00) | (u >> 8)) * 4, 4);
            u = std::uint16_t(u + du);
            v = std::uint16_t(v + dv);
            out += 4;
        }
        out += skip * 4;
        row_u = std::uint16_t(row_u + s.du_dy);
        row_v = std::uint16_t(row_v + s.dv_dy);
    }
}

using DrawFn = void (*)(const gfx::Texture&, std::span<std::uint8_t>, RotationParams&);
const base::simd::Versions<DrawFn> kDraw = {draw_rows<no_row_head>,
                                            SUNRISE_SSE2(draw_rows<simd::row_sse2>)};

void draw_at(base::simd::Level level, const gfx::Texture& source,
             std::span<std::uint8_t> destination, RotationParams& params) {
    kDraw.at(level)(source, destination, params);
}

}  // namespace

void draw_rotated_texture(const gfx::Texture& source, std::span<std::uint8_t> destination,
                          RotationParams& params) {
    draw_at(base::simd::best_level(), source, destination, params);
}

namespace detail {
void draw_rotated_texture(base::simd::Level level, const gfx::Texture& source,
                          std::span<std::uint8_t> destination, RotationParams& params) {
    draw_at(std::min(level, base::simd::best_level()), source, destination, params);
}
}  // namespace detail

void draw_rotated_texture(const gfx::Texture& source, gfx::Texture& destination, int x, int y,
                          RotationParams& params) {
    std::span<std::uint8_t> all(destination.bytes);
    const std::size_t first = (std::size_t(y & 255) * 256 + std::size_t(x & 255)) * 4;
    draw_rotated_texture(source, all.subspan(first), params);
}

namespace reference {

void draw_rotated_texture(const gfx::Texture& source, std::span<std::uint8_t> destination,
                          RotationParams& params) {
    const std::optional<Rectangle> rectangle = start(destination, params);
    if (!rectangle) return;
    const auto [rows, width, skip, s] = *rectangle;
    std::uint8_t* out = destination.data();
    for (int r = 0; r < rows; ++r) {
        std::uint16_t u = std::uint16_t(s.u_start + r * s.du_dy);
        std::uint16_t v = std::uint16_t(s.v_start + r * s.dv_dy);
        for (int x = 0; x < width; ++x) {
            const std::uint8_t* t = source.bytes.data() + ((v >> 8) * 256 + (u >> 8)) * 4;
            for (int c = 0; c < 4; ++c) out[c] = t[c];
            u = std::uint16_t(u + s.du_dx);
            v = std::uint16_t(v + s.dv_dx);
            out += 4;
        }
        out += skip * 4;
    }
}

}  // namespace reference

}  // namespace fx
