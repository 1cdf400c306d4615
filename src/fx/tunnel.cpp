// The tunnel's rays: single-precision direction and coefficients, one rounding per result.
#include "fx/tunnel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "base/simd.h"
#include "fx/simd/tunnel.h"
#include "gfx/sine_tables.h"
#include "gfx/strips.h"

namespace fx {

namespace tunnel_rays {

std::uint8_t angle_byte(double hx, double hy) {
    return std::uint8_t(std::lrint(std::atan2(hy, hx) * 512 / double(gfx::kPiSingle)));
}

}  // namespace tunnel_rays

using tunnel_rays::angle_byte;

RayAim aim_cylinder_ray(float ox, float oy, const gfx::Point3& direction, std::int16_t radius) {
    // The direction and every coefficient, t included, are held in single precision on purpose:
    // the rounded bytes depend on it.
    const float dx = direction.x, dy = direction.y, dz = direction.z;
    const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float nx = dx / r, ny = dy / r, nz = dz / r;
    // |o + t n|^2 = R^2 across the axis: a t^2 + b t + c = 0. For an origin on the axis b is 0
    // and the discriminant is 4 a R^2.
    const float a = nx * nx + ny * ny;
    const float b = 2 * (ox * nx + oy * ny);
    const float c = ox * ox + oy * oy - float(radius) * float(radius);
    const float discriminant = b * b - 4 * a * c;
    if (std::lrint(discriminant) <= 0) {
        if (a == 0) return {0, 255, RayAim::kAlongAxis, 0};
        return {0, 255, RayAim::kMiss, 0};
    }
    const float t = (std::sqrt(discriminant) - b) / (2 * a);
    // The hit point is not stored in single precision: rounded to a float, oz + t nz would lose
    // fraction bits once |oz| passes 2048, 16384, ..., and a step of the camera by 1 would then
    // no longer move every v by exactly 4.
    const double hx = ox + double(t) * nx, hy = oy + double(t) * ny;
    // The quotient in double: a single-precision 8000 / t would round once more before the
    // integer, and 249.499995 (t = 32.0641) would become 249.5 and then 250.
    const long light = std::min(255L, std::lrint(8000.0 / double(t)));
    return {angle_byte(hx, hy), std::uint8_t(255 - light), RayAim::kHit, double(t) * nz};
}

TunnelHit finish_cylinder_ray(const RayAim& aim, float oz) {
    switch (aim.kind) {
        case RayAim::kAlongAxis:
            return {0, 0, 255};
        case RayAim::kMiss:
            return {0, std::uint8_t(std::lrint(4 * double(oz))), 255};
        default:
            return {aim.u, std::uint8_t(std::lrint((oz + aim.along) * 4)), aim.shade};
    }
}

TunnelHit cast_cylinder_ray(const gfx::Point3& origin, const gfx::Point3& direction,
                            std::int16_t radius) {
    return finish_cylinder_ray(aim_cylinder_ray(origin.x, origin.y, direction, radius), origin.z);
}

namespace {

using namespace tunnel_rays;

// The aims of the last grid's rays and the angles they were turned by: the straight tunnel keeps
// its angles, so its rays are aimed once and only their distance along the axis moves. One per
// thread, so that no two callers share it.
struct GridAims {
    bool valid = false;
    gfx::RotationAngles angles{};
    std::array<RayAim, kRays> aims;
};

bool same_angles(const gfx::RotationAngles& a, const gfx::RotationAngles& b) {
    return a.angle_1 == b.angle_1 && a.angle_2 == b.angle_2 && a.angle_3 == b.angle_3;
}

// The direction of ray n of the grid, turned by the angles.
gfx::Point3 ray_direction(const gfx::RotationAngles& angles, int n) {
    gfx::Point3 d{std::int16_t((n % kGridColumns - 21) * 8),
                  std::int16_t((n / kGridColumns - 13) * 8), 128};
    gfx::rotate_point(angles, d, d);
    return d;
}

}  // namespace

void tunnel_rays::aim_rays_plain(const gfx::RotationAngles& angles, int first, int last,
                                 RayAim* aims) {
    for (int n = first; n < last; ++n)
        aims[n] = aim_cylinder_ray(0, 0, ray_direction(angles, n), 32);
}

namespace {

void finish_grid_plain(const RayAim* aims, std::int16_t tunnel_z, UVShadeGrid& grid) {
    std::uint8_t* out = grid.bytes.data();
    for (int n = 0; n < kRays; ++n) {
        const TunnelHit hit = finish_cylinder_ray(aims[n], tunnel_z);
        *out++ = hit.u;
        *out++ = hit.v;
        *out++ = hit.shade;
    }
}

using AimRaysFn = void (*)(const gfx::RotationAngles& angles, int first, int last, RayAim* aims);
using FinishGridFn = void (*)(const RayAim* aims, std::int16_t tunnel_z, UVShadeGrid& grid);
// Rays [first, last) of the grid aimed, and the grid finished from its aims, by level.
const base::simd::Versions<AimRaysFn> kAimRays = {aim_rays_plain, nullptr,
                                                  SUNRISE_AVX2(simd::aim_rays_avx2)};
const base::simd::Versions<FinishGridFn> kFinishGrid = {finish_grid_plain, nullptr,
                                                        SUNRISE_AVX2(simd::finish_grid_avx2)};

}  // namespace

void build_tunnel_grid(UVShadeGrid& grid, std::int16_t tunnel_z, const gfx::RotationAngles& angles,
                       const gfx::Strips& strips) {
    thread_local GridAims last;
    if (!last.valid || !same_angles(last.angles, angles)) {
        // The rows of rays aimed side by side.
        RayAim* aims = last.aims.data();
        const base::simd::Level level = base::simd::best_level();
        const int count = std::min(UVShadeGrid::kRows, strips.threads());
        strips.run(count, [&](int k) {
            const gfx::Share rows = gfx::share(UVShadeGrid::kRows, count, k);
            kAimRays.at(level)(angles, rows.begin * kGridColumns, rows.end * kGridColumns, aims);
        });
        last.valid = true;
        last.angles = angles;
    }
    kFinishGrid.at(base::simd::best_level())(last.aims.data(), tunnel_z, grid);
}

namespace detail {

void build_tunnel_grid(base::simd::Level level, UVShadeGrid& grid, std::int16_t tunnel_z,
                       const gfx::RotationAngles& angles) {
    level = std::min(level, base::simd::best_level());
    std::array<RayAim, kRays> aims;
    kAimRays.at(level)(angles, 0, kRays, aims.data());
    kFinishGrid.at(level)(aims.data(), tunnel_z, grid);
}

void angle_bytes(base::simd::Level level, std::span<const double> x, std::span<const double> y,
                 std::uint8_t* out) {
    using VectorPartFn = std::size_t (*)(const double*, const double*, std::size_t, std::uint8_t*);
    const base::simd::Versions<VectorPartFn> vector_part = {
        [](const double*, const double*, std::size_t, std::uint8_t*) { return std::size_t(0); },
        nullptr, SUNRISE_AVX2(simd::angle_bytes_avx2)};
    std::size_t i = vector_part.at(std::min(level, base::simd::best_level()))(x.data(), y.data(),
                                                                              x.size(), out);
    for (; i < x.size(); ++i) out[i] = angle_byte(x[i], y[i]);
}

}  // namespace detail

namespace reference {

TunnelHit cast_cylinder_ray(const gfx::Point3& origin, const gfx::Point3& direction,
                            std::int16_t radius) {
    const float dx = direction.x, dy = direction.y, dz = direction.z;
    const float r = std::sqrt(dx * dx + dy * dy + dz * dz);
    const float nx = dx / r, ny = dy / r, nz = dz / r;
    const float ox = origin.x, oy = origin.y, oz = origin.z;
    const float a = nx * nx + ny * ny;
    const float b = 2 * (ox * nx + oy * ny);
    const float c = ox * ox + oy * oy - float(radius) * float(radius);
    const float discriminant = b * b - 4 * a * c;
    if (std::lrint(discriminant) <= 0) {
        if (a == 0) return {0, 0, 255};
        return {0, std::uint8_t(std::lrint(4 * double(oz))), 255};
    }
    const float t = (std::sqrt(discriminant) - b) / (2 * a);
    const double hx = ox + double(t) * nx, hy = oy + double(t) * ny, hz = oz + double(t) * nz;
    const long u = std::lrint(std::atan2(hy, hx) * 512 / double(gfx::kPiSingle));
    const long v = std::lrint(hz * 4);
    const long light = std::min(255L, std::lrint(8000.0 / double(t)));
    return {std::uint8_t(u), std::uint8_t(v), std::uint8_t(255 - light)};
}

void build_tunnel_grid(UVShadeGrid& grid, std::int16_t tunnel_z,
                       const gfx::RotationAngles& angles) {
    const gfx::Point3 origin{0, 0, tunnel_z};
    std::uint8_t* out = grid.bytes.data();
    for (int gy = -13; gy <= 12; ++gy) {
        for (int gx = -21; gx <= 19; ++gx) {
            gfx::Point3 d{std::int16_t(gx * 8), std::int16_t(gy * 8), 128};
            gfx::rotate_point(angles, d, d);
            const TunnelHit hit = reference::cast_cylinder_ray(origin, d, 32);
            *out++ = hit.u;
            *out++ = hit.v;
            *out++ = hit.shade;
        }
    }
}

}  // namespace reference

void draw_cylinder_tunnel(gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                          std::int16_t tunnel_z, const gfx::RotationAngles& angles,
                          const gfx::Strips& strips) {
    UVShadeGrid grid;
    build_tunnel_grid(grid, tunnel_z, angles, strips);
    draw_uv_shade_grid(grid, destination, texture, strips);
}

}  // namespace fx
