// The perspective plane: a per-pixel table of texel offsets built once, drawn with one lookup.
#pragma once

#include <array>
#include <cstdint>

#include "base/simd.h"
#include "gfx/types.h"

namespace gfx {

inline constexpr int kPlaneWidth = 320;
// N x 320 entries must stay below 65536.
inline constexpr int kMaxPlaneRows = 204;

// Row-major entries, each the byte offset (v x 256 + u) x 4 of a texel in a Texture.
struct PlaneTable {
    int rows = 0;
    std::array<std::uint32_t, kMaxPlaneRows * kPlaneWidth> entries{};
};

struct PlaneParams {
    std::int16_t rows = 150;    // N, 1..204 (more is taken as 204)
    std::int16_t spread = 16;   // K: texel columns per screen column in the last row
    std::int16_t depth = 7000;  // D: the last row's texel row is -D
};

// Row r gets q = -(N - r): u = ((160 - e) x K) / q and v = D / q, truncated towards zero and
// kept to 16 bits. Callers keep 160 x |K| and |D| below 32768.
void build_plane_table(PlaneTable& table, const PlaneParams& params);

// Destination pixel i (N x 320 of them, contiguous) = the texel at table entry i moved back by
// `scroll` texel rows. Rows past the table's are not touched.
void render_plane(const PlaneTable& table, const Texture& texture, std::uint8_t* destination,
                  std::uint16_t scroll);

// render_plane at a chosen level, for the tests.
namespace detail {
void render_plane(base::simd::Level level, const PlaneTable& table, const Texture& texture,
                  std::uint8_t* destination, std::uint16_t scroll);
}  // namespace detail

namespace reference {
void render_plane(const PlaneTable& table, const Texture& texture, std::uint8_t* destination,
                  std::uint16_t scroll);
}  // namespace reference

}  // namespace gfx
