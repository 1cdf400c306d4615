// Rotated and scaled texture mapper: a rectangle filled with a turned, zoomed view of a texture.
#pragma once

#include <cstdint>
#include <span>

#include "base/simd.h"
#include "gfx/types.h"

namespace fx {

// Filled by the caller before each call. The mapper counts `height` down as its row counter and
// leaves it 0, so it must be set again before every call.
struct RotationParams {
    std::int16_t pivot_x = 128;  // rectangle column the view turns about
    std::int16_t pivot_y = 128;  // rectangle row of the pivot
    std::int16_t angle = 0;      // 256 units per turn
    std::int16_t offset_x = 0;   // the pivot shows texel (pivot_x + offset_x, pivot_y + offset_y)
    std::int16_t offset_y = 0;
    std::int16_t scale_x = 256;  // 256 = natural size; enters only du/dx
    std::int16_t scale_y = 256;  // enters dv/dx, du/dy and dv/dy
    std::int16_t width = 256;    // pixels per row, a 16-bit count (0 stands for 65536)
    std::int16_t height = 256;   // rows, a 16-bit count (0 stands for 65536)
    std::int16_t stride = 256;   // pixels from one row's start to the next
};

// The steps and start coordinates of one call, 8.8 fixed point, wrapping at 16 bits.
struct RotationSetup {
    std::int16_t du_dx, dv_dx, du_dy, dv_dy;
    std::uint16_t u_start, v_start;
};

// The floating-point set-up: steps rounded from the sine and cosine of the angle, and the start
// coordinates that put texel (pivot + offset) under the pivot. Ties round to even.
RotationSetup rotation_setup(const RotationParams& params);

// Every pixel of the rectangle gets a whole texel (fourth byte included); the texture repeats in
// both directions. `destination` starts at the rectangle's first pixel and must hold
// (height - 1) * stride + width pixels; a rectangle that does not fit draws nothing.
void draw_rotated_texture(const gfx::Texture& source, std::span<std::uint8_t> destination,
                          RotationParams& params);

// The usual call: the rectangle's first pixel is texel (x, y) of a texture.
void draw_rotated_texture(const gfx::Texture& source, gfx::Texture& destination, int x, int y,
                          RotationParams& params);

// draw_rotated_texture at a chosen level, for the tests.
namespace detail {
void draw_rotated_texture(base::simd::Level level, const gfx::Texture& source,
                          std::span<std::uint8_t> destination, RotationParams& params);
}  // namespace detail

namespace reference {
void draw_rotated_texture(const gfx::Texture& source, std::span<std::uint8_t> destination,
                          RotationParams& params);
}  // namespace reference

}  // namespace fx
