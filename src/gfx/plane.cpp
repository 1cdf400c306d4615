// Perspective plane table and its one-lookup-per-pixel renderer.
#include "gfx/plane.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"
#include "gfx/simd/plane.h"

namespace gfx {

// Fills the table from the far row down to the nearest, so the division by distance happens here
// once and render_at is left with a subtraction and a mask per pixel. Entries past the clamped row
// count keep their old contents; the renderers stop at table.rows.
void build_plane_table(PlaneTable& table, const PlaneParams& params) {
    const int n = std::clamp<int>(params.rows, 0, kMaxPlaneRows);
    table.rows = n;
    std::uint32_t* out = table.entries.data();
    for (int r = 0; r < n; ++r) {
        // Runs from -n up to -1, so neither division below can meet a zero.
        const std::int32_t q = -(n - r);
        const std::int16_t v = std::int16_t(std::int32_t(params.depth) / q);
        for (int e = 0; e < kPlaneWidth; ++e) {
            // The byte casts wrap both coordinates round the texture. With the default parameters,
            // row 0 has q = -150: v = -46 becomes 210, u at e = 0 is -17 and becomes 239, and the
            // entry is (210 x 256 + 239) x 4 = 215996.
            const std::int16_t u = std::int16_t((160 - e) * std::int32_t(params.spread) / q);
            *out++ = (std::uint32_t(std::uint8_t(v)) * 256 + std::uint8_t(u)) * 4;
        }
    }
}

namespace {

// Pixels [begin, count) one lookup each.
void render_plain(const std::uint32_t* entries, const std::uint8_t* texels,
                  std::uint8_t* destination, std::uint32_t back, std::size_t begin,
                  std::size_t count) {
    // An entry smaller than back wraps below zero as unsigned, and the mask brings it in from the
    // texture's bottom: entry 0 with scroll 1 reads offset 261120, row 255.
    for (std::size_t i = begin; i < count; ++i)
        std::memcpy(destination + i * 4, texels + ((entries[i] - back) & (Texture::kBytes - 1)), 4);
}

using VectorPartFn = std::size_t (*)(const std::uint32_t* entries, const std::uint8_t* texels,
                                     std::uint8_t* destination, std::uint32_t back,
                                     std::size_t count);
std::size_t no_vector_part(const std::uint32_t*, const std::uint8_t*, std::uint8_t*, std::uint32_t,
                           std::size_t) {
    // Zero pixels done makes render_at hand the whole picture to render_plain.
    return 0;
}
// The first pixels as far as a level's vector loop goes; the plain loop does the rest.
const base::simd::Versions<VectorPartFn> kVectorPart = {no_vector_part,
                                                        SUNRISE_SSE2(simd::render_sse2)};

void render_at(base::simd::Level level, const PlaneTable& table, const Texture& texture,
               std::uint8_t* destination, std::uint16_t scroll) {
    // One texel row is 256 x 4 = 1024 bytes, so a scroll of 256 shows the same picture as 0.
    const std::uint32_t back = std::uint32_t(scroll) * 1024;
    const std::uint8_t* texels = texture.bytes.data();
    const std::size_t count = std::size_t(table.rows) * kPlaneWidth;
    const std::size_t done =
        kVectorPart.at(level)(table.entries.data(), texels, destination, back, count);
    render_plain(table.entries.data(), texels, destination, back, done, count);
}

}  // namespace

void render_plane(const PlaneTable& table, const Texture& texture, std::uint8_t* destination,
                  std::uint16_t scroll) {
    render_at(base::simd::best_level(), table, texture, destination, scroll);
}

namespace detail {
void render_plane(base::simd::Level level, const PlaneTable& table, const Texture& texture,
                  std::uint8_t* destination, std::uint16_t scroll) {
    // A level above the processor's best is lowered to it, so unsupported instructions are not
    // run.
    render_at(std::min(level, base::simd::best_level()), table, texture, destination, scroll);
}
}  // namespace detail

namespace reference {
void render_plane(const PlaneTable& table, const Texture& texture, std::uint8_t* destination,
                  std::uint16_t scroll) {
    render_plain(table.entries.data(), texture.bytes.data(), destination,
                 std::uint32_t(scroll) * 1024, 0, std::size_t(table.rows) * kPlaneWidth);
}
}  // namespace reference

}  // namespace gfx
