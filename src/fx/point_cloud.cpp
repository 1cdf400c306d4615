// The point cloud: built once from a picture, turned, projected and drawn as sprites per frame.
#include "fx/point_cloud.h"

#include <algorithm>
#include <cstring>
#include <stdexcept>

namespace fx {

// Resetting the count first means that an empty rectangle or a throw leaves an empty cloud, not
// the previous points.
std::uint32_t build_point_cloud(std::span<const std::uint8_t> image, int row_length, int columns,
                                int rows, std::int16_t start_x, std::int16_t start_y,
                                std::int16_t z, std::uint32_t key_colour, PointCloud& cloud) {
    cloud.count = 0;
    if (rows <= 0 || columns <= 0) return 0;
    // The last row needs only its own columns, not a full row length: 50 rows of 100 columns at
    // row length 320 need (49 * 320 + 100) * 4 = 63120 bytes. The check above keeps rows - 1 from
    // going negative.
    if (row_length < columns || (std::size_t(rows - 1) * row_length + columns) * 4 > image.size())
        throw std::invalid_argument("point cloud rectangle outside the image");
    for (int row = 0; row < rows; ++row) {
        const std::uint8_t* pixel = image.data() + std::size_t(row) * row_length * 4;
        for (int column = 0; column < columns; ++column, pixel += 4) {
            std::uint8_t key[4];
            // The key is laid out low byte first, so 0x00010203 matches the bytes 3, 2, 1, 0 on
            // any host. All four must match for a pixel to be skipped.
            for (int i = 0; i < 4; ++i) key[i] = std::uint8_t(key_colour >> (8 * i));
            if (std::memcmp(pixel, key, 4) == 0) continue;
            // Deliberate: a picture with more lit pixels than the list holds keeps the first
            // ones instead of writing past the list.
            if (cloud.count == PointCloud::kCapacity) return cloud.count;
            cloud.points[cloud.count++] = {std::int16_t(start_x + column),
                                           std::int16_t(start_y + row), z};
        }
    }
    return cloud.count;
}

// Points are drawn in list order without depth sorting. The centre and zoom fields of `params` are
// overwritten for each point, so the caller's values there have no effect.
void draw_point_sprites(const PointCloud& cloud, const gfx::Point3& offset,
                        const gfx::RotationAngles& angles, const gfx::Projection& projection,
                        const gfx::Texture& sprite, gfx::ScreenBuffer& frame,
                        SpriteParams& params) {
    const std::uint32_t count = std::min<std::uint32_t>(cloud.count, PointCloud::kCapacity);
    for (std::uint32_t i = 0; i < count; ++i) {
        gfx::Point3 p;
        gfx::rotate_point(angles, cloud.points[i], p);
        // Adding the offset after the rotation makes the cloud turn about its own origin, not
        // about the eye. Sums wrap to 16 bits: 32000 + 1000 becomes -32536.
        p = {std::int16_t(p.x + offset.x), std::int16_t(p.y + offset.y),
             std::int16_t(p.z + offset.z)};
        const gfx::ScreenPoint centre = gfx::project_point(projection, p);
        params.centre_x = centre.column;
        params.centre_y = centre.row;
        params.zoom_x = params.zoom_y = kParticleZoom;
        draw_scaled_sprite(sprite, frame, params);
    }
}

}  // namespace fx
