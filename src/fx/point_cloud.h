// A picture's lit pixels as 3D points, drawn every frame as small sprites after a 3D turn.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <span>

#include "fx/sprite.h"
#include "gfx/points.h"
#include "gfx/types.h"

namespace fx {

// Room for 10000 points (the text picture gives at most 1000); the count says how many hold.
struct PointCloud {
    static constexpr std::size_t kCapacity = 10000;
    std::array<gfx::Point3, kCapacity> points{};
    std::uint32_t count = 0;
};

// Scans columns x rows pixels of the image (4 bytes each, rows of row_length pixels) row by row
// and appends (start_x + column, start_y + row, z) for every pixel whose 4 bytes differ from the
// key (read least significant byte first: blue, green, red, fourth). Returns the count, which
// stops at the capacity. A rectangle outside the image throws std::invalid_argument.
std::uint32_t build_point_cloud(std::span<const std::uint8_t> image, int row_length, int columns,
                                int rows, std::int16_t start_x, std::int16_t start_y,
                                std::int16_t z, std::uint32_t key_colour, PointCloud& cloud);

// The sprite's zoom: a 9 x 9 pixel particle.
inline constexpr std::uint16_t kParticleZoom = 8048;

// For each point in list order: turn it by the angles, add the offset, project it and draw the
// sprite centred there at kParticleZoom, with the pixel operation and key already in params.
// Later points cover earlier ones.
void draw_point_sprites(const PointCloud& cloud, const gfx::Point3& offset,
                        const gfx::RotationAngles& angles, const gfx::Projection& projection,
                        const gfx::Texture& sprite, gfx::ScreenBuffer& frame, SpriteParams& params);

}  // namespace fx
