// The tunnel's AVX2 paths (tunnel_avx2.cpp): four rays, or four hit points, a step.
#pragma once

#include <cstddef>
#include <cstdint>

#include "fx/tunnel.h"
#include "gfx/points.h"

namespace fx {

// The plain steps of the grid's rays (tunnel.cpp), which the vector paths hand the rays they
// leave to.
namespace tunnel_rays {
constexpr int kGridColumns = UVShadeGrid::kColumns;
constexpr int kRays = UVShadeGrid::kColumns * UVShadeGrid::kRows;
// The angle round the axis of the hit point (hx, hy), in 1024 units a turn, low byte.
std::uint8_t angle_byte(double hx, double hy);
// aim_cylinder_ray(0, 0, direction of ray n, 32) for the grid's rays [first, last).
void aim_rays_plain(const gfx::RotationAngles& angles, int first, int last, RayAim* aims);
}  // namespace tunnel_rays

namespace simd {
// angle_byte of whole fours of the n points; returns how many it did.
std::size_t angle_bytes_avx2(const double* x, const double* y, std::size_t n, std::uint8_t* out);
void aim_rays_avx2(const gfx::RotationAngles& angles, int first, int last, RayAim* aims);
void finish_grid_avx2(const RayAim* aims, std::int16_t tunnel_z, UVShadeGrid& grid);
}  // namespace simd

}  // namespace fx
