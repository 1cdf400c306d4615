// The tunnel's rays: single-precision direction and coefficients, one rounding per result.
#include "fx/tunnel.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "gfx/sine_tables.h"

namespace fx {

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
    const long u = std::lrint(std::atan2(hy, hx) * 512 / double(gfx::kPiSingle));
    // The quotient in double: a single-precision 8000 / t would round once more before the
    // integer, and 249.499995 (t = 32.0641) would become 249.5 and then 250.
    const long light = std::min(255L, std::lrint(8000.0 / double(t)));
    return {std::uint8_t(u), std::uint8_t(255 - light), RayAim::kHit, double(t) * nz};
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

constexpr int kRays = UVShadeGrid::kColumns * UVShadeGrid::kRows;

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

}  // namespace

void build_tunnel_grid(UVShadeGrid& grid, std::int16_t tunnel_z, const gfx::RotationAngles& angles,
                       const gfx::Strips& strips) {
    thread_local GridAims last;
    if (!last.valid || !same_angles(last.angles, angles)) {
        // The rows of rays aimed side by side.
        RayAim* aims = last.aims.data();
        const int count = std::min(UVShadeGrid::kRows, strips.threads());
        strips.run(count, [&](int k) {
            const gfx::Share rows = gfx::share(UVShadeGrid::kRows, count, k);
            for (int row = rows.begin; row < rows.end; ++row) {
                const int gy = row - 13;
                RayAim* aim = aims + row * UVShadeGrid::kColumns;
                for (int gx = -21; gx <= 19; ++gx) {
                    // (y, z) by angle 1, (x, z) by angle 2, (x, y) by angle 3, rounded at each
                    // step.
                    gfx::Point3 d{std::int16_t(gx * 8), std::int16_t(gy * 8), 128};
                    gfx::rotate_point(angles, d, d);
                    *aim++ = aim_cylinder_ray(0, 0, d, 32);
                }
            }
        });
        last.valid = true;
        last.angles = angles;
    }
    std::uint8_t* out = grid.bytes.data();
    for (const RayAim& aim : last.aims) {
        const TunnelHit hit = finish_cylinder_ray(aim, tunnel_z);
        *out++ = hit.u;
        *out++ = hit.v;
        *out++ = hit.shade;
    }
}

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
