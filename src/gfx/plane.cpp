// Perspective plane table and its one-lookup-per-pixel renderer.
#include "gfx/plane.h"

#include <algorithm>
#include <cstring>

namespace gfx {

void build_plane_table(PlaneTable& table, const PlaneParams& params) {
    const int n = std::clamp<int>(params.rows, 0, kMaxPlaneRows);
    table.rows = n;
    std::uint32_t* out = table.entries.data();
    for (int r = 0; r < n; ++r) {
        const std::int32_t q = -(n - r);
        const std::int16_t v = std::int16_t(std::int32_t(params.depth) / q);
        for (int e = 0; e < kPlaneWidth; ++e) {
            const std::int16_t u = std::int16_t((160 - e) * std::int32_t(params.spread) / q);
            *out++ = (std::uint32_t(std::uint8_t(v)) * 256 + std::uint8_t(u)) * 4;
        }
    }
}

void render_plane(const PlaneTable& table, const Texture& texture, std::uint8_t* destination,
                  std::uint16_t scroll) {
    const std::uint32_t back = std::uint32_t(scroll) * 1024;
    const std::uint8_t* texels = texture.bytes.data();
    const std::size_t count = std::size_t(table.rows) * kPlaneWidth;
    for (std::size_t i = 0; i < count; ++i, destination += 4)
        std::memcpy(destination, texels + ((table.entries[i] - back) & (Texture::kBytes - 1)), 4);
}

}  // namespace gfx
