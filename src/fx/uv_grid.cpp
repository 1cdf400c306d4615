// The grid mapper: 8.8 coordinates stepped across each 8 x 8 block, one texel read per pixel.
#include "fx/uv_grid.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"
#include "fx/simd/uv_grid.h"
#include "gfx/strips.h"

namespace fx {

namespace {

using simd::short_way;

// 16-bit difference read as signed, then divided by 8 rounding towards minus infinity.
std::uint16_t row_step(std::uint16_t right, std::uint16_t left) {
    // The cast to 16 bits before the signed reading lets a span cross the wrap: from 0xFC00 to
    // 0x0400 the difference is 0x0800, a step of 256, one texel per pixel to the right. A
    // difference of exactly 0x8000 reads as -32768 and steps backwards. The edges passed in this
    // file are multiples of 32, so the shift drops no bits and eight steps end exactly on the
    // right edge.
    return std::uint16_t(std::int16_t(std::uint16_t(right - left)) >> 3);
}

const std::uint8_t* texel(const gfx::Texture& texture, std::uint16_t u, std::uint16_t v) {
    // The high bytes pick row v and column u of a 256 x 256 texture with four bytes per texel: u =
    // 0x0180, v = 0x0200 gives (512 | 1) * 4 = 2052. As both are 16 bits wide, no coordinate can
    // index past texel 65535, so no bounds check is needed.
    return texture.bytes.data() + ((std::size_t(v >> 8) << 8) | (u >> 8)) * 4;
}

}  // namespace

namespace {

// The plain loops over block rows [j0, j1).
void plain_uv_rows(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                   int j0, int j1) {
    for (int j = j0; j < j1; ++j) {
        for (int i = 0; i < 40; ++i) {
            // Adjacent blocks share two corners and step their common edge by the same formula, so
            // the texture meets there without a seam.
            const std::uint8_t* tl = grid.entry(i, j);
            const std::uint8_t* tr = grid.entry(i + 1, j);
            const std::uint8_t* bl = grid.entry(i, j + 1);
            const std::uint8_t* br = grid.entry(i + 1, j + 1);
            // A corner difference of d texels is 256 d in 8.8, or 32 d for each of the eight rows,
            // with no remainder: d = 4 gives 128 per row and 1024 = 4 << 8 after eight.
            const std::uint16_t dul = std::uint16_t(short_way(bl[0], tl[0]) * 32);
            const std::uint16_t dvl = std::uint16_t(short_way(bl[1], tl[1]) * 32);
            const std::uint16_t dur = std::uint16_t(short_way(br[0], tr[0]) * 32);
            const std::uint16_t dvr = std::uint16_t(short_way(br[1], tr[1]) * 32);
            std::uint16_t ul = std::uint16_t(tl[0] << 8), vl = std::uint16_t(tl[1] << 8);
            std::uint16_t ur = std::uint16_t(tr[0] << 8), vr = std::uint16_t(tr[1] << 8);
            for (int row = 0; row < 8; ++row) {
                // The step across is worked out anew for each row, since the left and right edges
                // move down at their own rates.
                const std::uint16_t du = row_step(ur, ul), dv = row_step(vr, vl);
                std::uint16_t u = ul, v = vl;
                std::uint8_t* out = destination.at(8 * i, 8 * j + row);
                for (int k = 0; k < 8; ++k) {
                    // All four bytes of the texel are copied, so the destination's fourth byte is
                    // overwritten here, unlike in the shaded loop.
                    std::memcpy(out + 4 * k, texel(texture, u, v), 4);
                    u = std::uint16_t(u + du);
                    v = std::uint16_t(v + dv);
                }
                // The edges move after the row is drawn: row 0 lies on the top corners, and the
                // bottom corners are first sampled by the block below.
                ul = std::uint16_t(ul + dul);
                vl = std::uint16_t(vl + dvl);
                ur = std::uint16_t(ur + dur);
                vr = std::uint16_t(vr + dvr);
            }
        }
    }
}

void plain_uv_shade_rows(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                         const gfx::Texture& texture, int j0, int j1) {
    for (int j = j0; j < j1; ++j) {
        for (int i = 0; i < 40; ++i) {
            const std::uint8_t* tl = grid.entry(i, j);
            const std::uint8_t* tr = grid.entry(i + 1, j);
            const std::uint8_t* bl = grid.entry(i, j + 1);
            const std::uint8_t* br = grid.entry(i + 1, j + 1);
            const std::uint16_t dul = std::uint16_t(short_way(bl[0], tl[0]) * 32);
            const std::uint16_t dvl = std::uint16_t(short_way(bl[1], tl[1]) * 32);
            const std::uint16_t dur = std::uint16_t(short_way(br[0], tr[0]) * 32);
            const std::uint16_t dvr = std::uint16_t(short_way(br[1], tr[1]) * 32);
            // The shade does not wrap: true signed differences.
            const int dsl = (int(bl[2]) - tl[2]) * 32;
            const int dsr = (int(br[2]) - tr[2]) * 32;
            std::uint16_t ul = std::uint16_t(tl[0] << 8), vl = std::uint16_t(tl[1] << 8);
            std::uint16_t ur = std::uint16_t(tr[0] << 8), vr = std::uint16_t(tr[1] << 8);
            // Shade is held in 8.8 in an int, not in 16 bits, because differences run from -65280
            // to 65280 and must keep their sign.
            int sl = tl[2] << 8, sr = tr[2] << 8;
            for (int row = 0; row < 8; ++row) {
                const std::uint16_t du = row_step(ur, ul), dv = row_step(vr, vl);
                // Both edges are multiples of 32, so this division is exact and s stays between sl
                // and sr. The light below is therefore always 0 to 255, and the sum needs clamping
                // only at the top.
                const int ds = (sr - sl) >> 3;
                std::uint16_t u = ul, v = vl;
                int s = sl;
                std::uint8_t* out = destination.at(8 * i, 8 * j + row);
                for (int k = 0; k < 8; ++k) {
                    const std::uint8_t* t = texel(texture, u, v);
                    const int light = s >> 8;
                    // The same light is added to the first three bytes, so 200 + 100 saturates at
                    // 255 instead of wrapping to 44. The fourth byte is left as it was.
                    for (int c = 0; c < 3; ++c)
                        out[4 * k + c] = std::uint8_t(std::min(255, t[c] + light));
                    u = std::uint16_t(u + du);
                    v = std::uint16_t(v + dv);
                    s += ds;
                }
                ul = std::uint16_t(ul + dul);
                vl = std::uint16_t(vl + dvl);
                ur = std::uint16_t(ur + dur);
                vr = std::uint16_t(vr + dvr);
                sl += dsl;
                sr += dsr;
            }
        }
    }
}

}  // namespace

namespace reference {

// Calls the plain loop directly, whatever the processor supports, so the result does not depend on
// the level chosen elsewhere.
void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture) {
    plain_uv_rows(grid, destination, texture, 0, 25);
}

void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture) {
    plain_uv_shade_rows(grid, destination, texture, 0, 25);
}

}  // namespace reference

namespace {

using RowsFn = void (*)(const UVGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture, int j0, int j1);
using ShadeRowsFn = void (*)(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                             const gfx::Texture& texture, int j0, int j1);
// The entries stand in the order plain, SSE2, AVX2 and share one signature, so a level alone
// selects the version and every version must accept any range of block rows.
const base::simd::Versions<RowsFn> kRows = {plain_uv_rows, SUNRISE_SSE2(simd::uv_rows_sse2),
                                            SUNRISE_AVX2(simd::uv_rows_avx2)};
const base::simd::Versions<ShadeRowsFn> kShadeRows = {plain_uv_shade_rows,
                                                      SUNRISE_SSE2(simd::uv_shade_rows_sse2),
                                                      SUNRISE_AVX2(simd::uv_shade_rows_avx2)};

// Block rows [j0, j1) at the given level.
void uv_rows_at(base::simd::Level level, const UVGrid& grid, gfx::ScreenBuffer& destination,
                const gfx::Texture& texture, int j0, int j1) {
    kRows.at(level)(grid, destination, texture, j0, j1);
}
void uv_shade_rows_at(base::simd::Level level, const UVShadeGrid& grid,
                      gfx::ScreenBuffer& destination, const gfx::Texture& texture, int j0, int j1) {
    kShadeRows.at(level)(grid, destination, texture, j0, j1);
}
}  // namespace

namespace {
// The 25 rows of blocks in one strip per thread.
template <class Rows>
void by_strips(const gfx::Strips& strips, const Rows& rows) {
    // A strip holds at least one block row's worth of work: 40 threads still give 25 strips, while
    // 4 threads give 4.
    const int count = std::min(25, strips.threads());
    // The lambda holds references to count and rows, so both must stay alive until the last strip
    // has finished.
    strips.run(count, [&](int k) {
        const gfx::Share s = gfx::share(25, count, k);
        rows(s.begin, s.end);
    });
}
}  // namespace

void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture) {
    uv_rows_at(base::simd::best_level(), grid, destination, texture, 0, 25);
}

void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture) {
    uv_shade_rows_at(base::simd::best_level(), grid, destination, texture, 0, 25);
}

void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                  const gfx::Strips& strips) {
    // The level is read once, before the strips start, so all strips of one picture use the same
    // version.
    const base::simd::Level level = base::simd::best_level();
    by_strips(strips,
              [&](int j0, int j1) { uv_rows_at(level, grid, destination, texture, j0, j1); });
}

void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture, const gfx::Strips& strips) {
    const base::simd::Level level = base::simd::best_level();
    by_strips(strips,
              [&](int j0, int j1) { uv_shade_rows_at(level, grid, destination, texture, j0, j1); });
}

namespace detail {
void draw_uv_grid(base::simd::Level level, const UVGrid& grid, gfx::ScreenBuffer& destination,
                  const gfx::Texture& texture) {
    // The requested level is capped at the best one available: asking for AVX2 where SSE2 is the
    // best runs the SSE2 version.
    uv_rows_at(std::min(level, base::simd::best_level()), grid, destination, texture, 0, 25);
}
void draw_uv_shade_grid(base::simd::Level level, const UVShadeGrid& grid,
                        gfx::ScreenBuffer& destination, const gfx::Texture& texture) {
    uv_shade_rows_at(std::min(level, base::simd::best_level()), grid, destination, texture, 0, 25);
}
}  // namespace detail

}  // namespace fx
