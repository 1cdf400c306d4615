// Full-screen texture mapping from coordinates given only at the corners of 8 x 8 pixel blocks.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "base/simd.h"
#include "gfx/strips.h"
#include "gfx/types.h"

namespace fx {

// 41 x 26 corners of the 40 x 25 screen blocks, row-major, top row first. Entry (i, j) is the
// coordinate wanted at screen pixel (8i, 8j); column 40 and row 25 are only ever right and
// bottom corners of the last blocks.
template <int EntryBytes>
struct CornerGrid {
    static constexpr int kColumns = 41;
    static constexpr int kRows = 26;
    static constexpr int kEntryBytes = EntryBytes;
    static constexpr std::size_t kPitch = std::size_t(kColumns) * EntryBytes;
    static constexpr std::size_t kBytes = kPitch * kRows;
    std::array<std::uint8_t, kBytes> bytes{};

    std::uint8_t* entry(int i, int j) { return bytes.data() + j * kPitch + i * EntryBytes; }
    const std::uint8_t* entry(int i, int j) const {
        return bytes.data() + j * kPitch + i * EntryBytes;
    }
};

// Entries (u, v): texture column and row.
using UVGrid = CornerGrid<2>;
// Entries (u, v, shade): the shade is added to each colour byte of the texel, saturating.
using UVShadeGrid = CornerGrid<3>;

static_assert(sizeof(UVGrid) == 2132);
static_assert(sizeof(UVShadeGrid) == 3198);

// Overwrites every pixel of the destination, all four bytes, with texels interpolated
// linearly inside each block; coordinate differences go the short way round the texture.
void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture);

// Like draw_uv_grid, adding the interpolated shade to the blue, green and red bytes (saturating
// at 255); the destination's fourth bytes keep their values.
void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture);

// The same with the rows of blocks spread over the pool's threads.
void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                  const gfx::Strips& strips);
void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture, const gfx::Strips& strips);

// The plain block-by-block loops the faster versions above are checked against.
namespace reference {
void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture);
void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture);
}  // namespace reference

// The mappers at a chosen level (the plain loops, SSE2, AVX2), so that each version this
// processor runs can be checked against the reference.
namespace detail {
void draw_uv_grid(base::simd::Level level, const UVGrid& grid, gfx::ScreenBuffer& destination,
                  const gfx::Texture& texture);
void draw_uv_shade_grid(base::simd::Level level, const UVShadeGrid& grid,
                        gfx::ScreenBuffer& destination, const gfx::Texture& texture);
}  // namespace detail

}  // namespace fx
