// The ray-cast cylinder tunnel: one ray per grid corner, drawn through the shaded grid mapper.
#pragma once

#include <cstdint>
#include <span>

#include "base/simd.h"
#include "fx/uv_grid.h"
#include "gfx/points.h"
#include "gfx/types.h"

namespace fx {

struct TunnelHit {
    std::uint8_t u;      // 1024 units per turn round the axis: the texture repeats four times
    std::uint8_t v;      // four texture rows per unit along the axis
    std::uint8_t shade;  // 255 - min(255, 8000 / distance): white in the distance
};

// Intersects the ray from origin along direction with the wall of the cylinder of the given
// radius about the z axis, with the direction and the coefficients in single precision. A ray along
// the axis gives (0, 0, 255); a ray that meets the wall at no distance worth an integer
// discriminant (or not at all) is taken at the origin: (0, 4 * origin z, 255).
TunnelHit cast_cylinder_ray(const gfx::Point3& origin, const gfx::Point3& direction,
                            std::int16_t radius);

// The same in two steps: everything that does not depend on the origin's z, then the hit for a
// given z. cast_cylinder_ray is exactly the second step after the first.
struct RayAim {
    std::uint8_t u, shade;
    enum Kind : std::uint8_t { kHit, kAlongAxis, kMiss } kind;
    double along;  // the hit point's distance along the axis from the origin, for kHit
};
RayAim aim_cylinder_ray(float ox, float oy, const gfx::Point3& direction, std::int16_t radius);
TunnelHit finish_cylinder_ray(const RayAim& aim, float oz);

// One ray per grid corner from (0, 0, tunnel_z): direction (8 gx, 8 gy, 128) for
// gx = -21..19, gy = -13..12, turned by the three angles like a 3D point, radius 32.
void build_tunnel_grid(UVShadeGrid& grid, std::int16_t tunnel_z, const gfx::RotationAngles& angles,
                       const gfx::Strips& strips = gfx::Strips::serial());

// The aims of the last call's rays are kept (per thread) and reused while the angles stay: only
// the rays' distances along the axis follow the camera.

// build_tunnel_grid, then draw_uv_shade_grid, both spread over the threads of `strips`: the
// destination's fourth bytes stay as they were.
void draw_cylinder_tunnel(gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                          std::int16_t tunnel_z, const gfx::RotationAngles& angles,
                          const gfx::Strips& strips = gfx::Strips::serial());

// The ray in one piece, and a grid of such rays: what the two steps and the aims the grid keeps
// from call to call are checked against.
namespace reference {
TunnelHit cast_cylinder_ray(const gfx::Point3& origin, const gfx::Point3& direction,
                            std::int16_t radius);
void build_tunnel_grid(UVShadeGrid& grid, std::int16_t tunnel_z, const gfx::RotationAngles& angles);
}  // namespace reference

// The rays at a chosen level (the portable loop, AVX2), aimed afresh on every call, and the
// angle bytes of hit points (hx, hy) as those levels round them, so that each version this
// processor runs can be checked against the reference.
namespace detail {
void build_tunnel_grid(base::simd::Level level, UVShadeGrid& grid, std::int16_t tunnel_z,
                       const gfx::RotationAngles& angles);
void angle_bytes(base::simd::Level level, std::span<const double> x, std::span<const double> y,
                 std::uint8_t* out);
}  // namespace detail

}  // namespace fx
