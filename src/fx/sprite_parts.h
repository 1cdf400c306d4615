// The parts of the sprite blitter its units share (sprite.cpp, sprite_turned.cpp and the vector
// loops in fx/simd/): placement, the per-call constants, and the row loops of each instruction
// level in one table.
#pragma once

#include <array>
#include <cstdint>

#include "base/simd.h"
#include "fx/sprite.h"
#include "gfx/types.h"

namespace fx::sprite_parts {

using base::simd::Level;
using gfx::load_pixel;
using gfx::store_pixel;

constexpr int kScreenW = gfx::ScreenBuffer::kWidth;

// The clipped rectangle and the 8.8 texture coordinates at its top-left pixel.
struct Placement {
    int left, top, width, rows;
    std::uint16_t u_start, v_start;
};

// Placement arithmetic is 16-bit and wraps, exactly as the demo's blitter computes it: that is
// what makes zoom 0 and 1 (half-width 32768) draw nothing.
bool place(SpriteParams& params, Placement& out);

constexpr std::uint32_t kColour = 0x00FFFFFF;

// Per-call constants of the operations.
struct OpContext {
    std::uint32_t key;
    std::uint8_t weight, complement;
};
OpContext context(const SpriteParams& params);

// ---- The row steps ----
// A row's texels are fetched into a buffer of whole pixels first, then combined with the screen
// row in a second loop that has no gather in it.
constexpr int kMaxColumns = kScreenW;
// Sprites at most this wide take the one-pass loops.
constexpr int kNarrow = 24;
using TexelRow = std::array<std::uint32_t, kMaxColumns>;

// Combines `count` fetched texels with the screen pixels at `out`.
using CombineFn = void (*)(const std::uint32_t* texels, std::uint8_t* out, int count,
                           const OpContext& c);
// The combining loop of each operation, in the order of PixelOp.
using CombineSet = std::array<CombineFn, 8>;

// The one-pass loops of narrow sprites (with AVX2 of every sprite), in the order of PixelOp (none
// at the portable level).
using CombineFetchedFn = void (*)(const std::uint32_t* texel_row, const std::uint8_t* column,
                                  std::uint8_t* out, int count, const OpContext& c);
using CombineFetchedSet = std::array<CombineFetchedFn, 8>;

// Texel offsets (in pixels) into one texture row, gathered.
using FetchRowFn = void (*)(const std::uint32_t* texel_row, const std::uint8_t* column, int count,
                            std::uint32_t* out);

using FetchTurnedFn = void (*)(const std::uint32_t* texels, std::uint16_t u_row,
                               std::uint16_t v_row, const std::uint16_t* u_part,
                               const std::uint16_t* v_part, int count, std::uint32_t* out);

// ---- Keyed copies under what is already written ----
// Writes texel x over out's pixel x where done[x] is 0 and the texel is not the key, marking
// done[x] 0xFF; the fourth byte is kept. Steps whose pixels are all done are not read.
using CombineUnderFn = void (*)(const std::uint32_t* texels, std::uint8_t* out, std::uint8_t* done,
                                int count, std::uint32_t key);

[[gnu::always_inline]] inline void combine_under_tail(const std::uint32_t* texels,
                                                      std::uint8_t* out, std::uint8_t* done, int x,
                                                      int count, std::uint32_t key) {
    for (; x < count; ++x) {
        if (done[x] != 0) continue;
        const std::uint32_t t = texels[x];
        if ((t & kColour) == key) continue;
        store_pixel(out + x * 4, (t & kColour) | (load_pixel(out + x * 4) & ~kColour));
        done[x] = 0xFF;
    }
}

// The turned texels of `count` columns fetched and written under what is done, in one pass;
// steps of eight done pixels are skipped.
// The texels whose colour is not the key lie in rows [row, row + rows) and columns
// [col, col + cols) of the texture; rows is 0 when there are none.
struct KeyBounds {
    std::uint16_t row = 0, rows = 256, col = 0, cols = 256;
};
using KeyBoundsFn = KeyBounds (*)(const std::uint32_t* texels, std::uint32_t key);

using CopyUnderTurnedFn = void (*)(const std::uint32_t* texels, std::uint16_t u_row,
                                   std::uint16_t v_row, const std::uint16_t* u_part,
                                   const std::uint16_t* v_part, std::uint8_t* out,
                                   std::uint8_t* done, int count, std::uint32_t key,
                                   const KeyBounds& bounds);

// The scalar steps of the one-pass turned copy for the columns [x, count); without marks
// (Marked false, done not read) the plain keyed copy.
template <bool Marked>
[[gnu::always_inline]] inline void copy_under_turned_tail(const std::uint32_t* texels,
                                                          std::uint16_t u_row, std::uint16_t v_row,
                                                          const std::uint16_t* u_part,
                                                          const std::uint16_t* v_part,
                                                          std::uint8_t* out, std::uint8_t* done,
                                                          int x, int count, std::uint32_t key) {
    for (; x < count; ++x) {
        if (Marked && done[x] != 0) continue;
        const std::uint16_t u = std::uint16_t(u_row + u_part[x]);
        const std::uint16_t v = std::uint16_t(v_row + v_part[x]);
        const std::uint32_t t = texels[(v & 0xFF00) | (u >> 8)];
        if ((t & kColour) == key) continue;
        store_pixel(out + x * 4, (t & kColour) | (load_pixel(out + x * 4) & ~kColour));
        if (Marked) done[x] = 0xFF;
    }
}

// The loops of one level.
struct LevelLoops {
    CombineSet combine;
    CombineFetchedSet combine_fetched;
    FetchRowFn fetch_row;
    FetchTurnedFn fetch_turned;
    CombineUnderFn combine_under;
    CopyUnderTurnedFn copy_under_turned;  // none below SSE2
    CopyUnderTurnedFn copy_keyed_turned;  // the same without marks; none below SSE2
    KeyBoundsFn key_bounds;               // for copy_keyed_turned; none below SSE2
};

// The loops of a level, built once: the portable ones, with each level up to `level` putting its
// own in place of those below (fx/simd/sprite_sse2.cpp, fx/simd/sprite_avx2.cpp).
const LevelLoops& loops_of(Level level);
void add_sse2_loops(LevelLoops& loops);
void add_avx2_loops(LevelLoops& loops);

// ---- Fetching ----
// The texture column of each screen column of the placement: u steps by zoom_x and wraps at 16
// bits, the same for every row.
void column_texels(const Placement& pl, std::uint16_t zoom_x, std::uint8_t* column);

const std::uint32_t* texel_words(const gfx::Texture& texture);

// Keeps the rows of the placement inside the band, the texture rows stepping on as they would.
bool clip_to_band(Placement& pl, std::uint16_t zoom_y, ScreenBand band);

// The scaled sprite at a level, in the band.
void draw_sprite(Level level, const gfx::Texture& source, gfx::ScreenBuffer& destination,
                 SpriteParams& params, ScreenBand band = {});

}  // namespace fx::sprite_parts
