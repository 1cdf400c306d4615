// Scaled sprite blitter: placement and clipping once per call, then each row in two steps: the
// texels it shows fetched into a row buffer, then combined with the screen by the pixel operation.
// The vector row loops stand in fx/simd/, the turned sprites in sprite_turned.cpp.
#include "fx/sprite.h"

#include <algorithm>
#include <array>

#include "fx/sprite_parts.h"

namespace fx {

namespace sprite_parts {

// Each axis is worked out alone: half the extent is 32768 / zoom, laid on both sides of the
// centre, with right and bottom exclusive. At zoom_x 0x100 and centre_x 160 the half is 128, so
// left is 32, right 289 and the width 257; the last column's u has wrapped to 0 and shows texture
// column 0 again. On false, out is left untouched.
bool place(SpriteParams& params, Placement& out) {
    // Repaired before the divisions below; the caller's params keep the 1.
    if (params.zoom_x == 0) params.zoom_x = 1;
    if (params.zoom_y == 0) params.zoom_y = 1;
    const std::uint16_t h_x = std::uint16_t(32768u / params.zoom_x);
    const std::uint16_t h_y = std::uint16_t(32768u / params.zoom_y);
    std::int16_t left = std::int16_t(params.centre_x - h_x);
    std::int16_t right = std::int16_t(params.centre_x + h_x + 1);
    std::int16_t top = std::int16_t(params.centre_y - h_y);
    std::int16_t bottom = std::int16_t(params.centre_y + h_y + 1);
    std::uint16_t u_start = 0, v_start = 0;
    if (left < 0) {
        // The texture start moves on by the columns cut off: left -10 at zoom 0x80 gives 0x500,
        // texture column 5. The unsigned 32-bit product cannot overflow, and its low 16 bits are
        // the u that stepping would have reached.
        u_start = std::uint16_t(std::uint32_t(std::uint16_t(-left)) * params.zoom_x);
        left = 0;
    }
    if (top < 0) {
        v_start = std::uint16_t(std::uint32_t(std::uint16_t(-top)) * params.zoom_y);
        top = 0;
    }
    // The clip limits are 319 and 199 exclusive, one short of the screen's edge; kept as the
    // demo has always drawn its sprites.
    if (right >= 319) right = 319;
    if (bottom >= 199) bottom = 199;
    // right <= left also covers the only collapsed case, left = right, that the wrap arithmetic
    // can produce once left is on screen.
    if (right <= left || left > 319 || right < 0) return false;
    if (bottom <= top || top > 199 || bottom < 0) return false;
    // Width and rows are at least 1 here, and at most 319 and 199.
    out = {left, top, right - left, bottom - top, u_start, v_start};
    return true;
}

OpContext context(const SpriteParams& params) {
    // The key loses its top byte because the loops compare it with texels masked by kColour; a
    // stray high byte would keep it from ever matching.
    return {params.key_colour & kColour, params.blend_weight,
            std::uint8_t(255 - params.blend_weight)};
}

void column_texels(const Placement& pl, std::uint16_t zoom_x, std::uint8_t* column) {
    std::uint16_t u = pl.u_start;
    // The high byte of the 8.8 coordinate is the texture column: from 0 at zoom 0x180 the columns
    // run 0, 1, 3, 4, 6. Overflow wraps back to column 0, so each entry is a valid index into a
    // 256-texel row.
    for (int x = 0; x < pl.width; ++x, u = std::uint16_t(u + zoom_x))
        column[x] = std::uint8_t(u >> 8);
}

const std::uint32_t* texel_words(const gfx::Texture& texture) {
    // The texture's bytes are 64-byte aligned whole pixels.
    return reinterpret_cast<const std::uint32_t*>(texture.bytes.data());
}

bool clip_to_band(Placement& pl, std::uint16_t zoom_y, ScreenBand band) {
    if (pl.top < band.top) {
        const int skip = band.top - pl.top;
        // Moves v on by the skipped rows in one product, equal modulo 65536 to adding zoom_y once
        // per row, so neighbouring bands sample the same texture rows as an undivided draw. With
        // top 10, band.top 30 and zoom_y 0x80, v_start grows by 0xA00, ten texture rows.
        pl.v_start = std::uint16_t(pl.v_start + std::uint32_t(skip) * zoom_y);
        pl.top = band.top;
        pl.rows -= skip;
    }
    // A band that misses the sprite leaves zero or a negative count here, which the return turns
    // into false.
    pl.rows = std::min(pl.rows, band.bottom - pl.top);
    return pl.rows > 0;
}

void draw_sprite(Level level, const gfx::Texture& source, gfx::ScreenBuffer& destination,
                 SpriteParams& params, ScreenBand band) {
    Placement pl;
    // place must run first: it repairs a zero zoom_y before clip_to_band reads it.
    if (!place(params, pl) || !clip_to_band(pl, params.zoom_y, band)) return;
    const OpContext c = context(params);
    const LevelLoops& loops = loops_of(level);
    // The tables are indexed by the operation's value, so their order must follow PixelOp; the
    // mask keeps the index within their eight entries.
    const CombineFn combine = loops.combine[std::size_t(params.pixel_op) & 7];
    std::array<std::uint8_t, kMaxColumns> column;
    // Worked out once, since the columns do not depend on the row; only v changes from row to row.
    column_texels(pl, params.zoom_x, column.data());
    const std::uint32_t* words = texel_words(source);
    std::uint16_t v = pl.v_start;
    const CombineFetchedFn narrow = loops.combine_fetched[std::size_t(params.pixel_op) & 7];
    // With AVX2 every width takes the one-pass loop.
    if (narrow != nullptr && (pl.width <= kNarrow || level >= Level::kAvx2)) {
        for (int r = 0; r < pl.rows; ++r, v = std::uint16_t(v + params.zoom_y))
            narrow(words + (v >> 8) * 256, column.data(), destination.at(pl.left, pl.top + r),
                   pl.width, c);
        return;
    }
    // Left uninitialised: each row's fetch fills the first pl.width entries before combine reads
    // that many.
    alignas(32) TexelRow texels;
    for (int r = 0; r < pl.rows; ++r, v = std::uint16_t(v + params.zoom_y)) {
        loops.fetch_row(words + (v >> 8) * 256, column.data(), pl.width, texels.data());
        combine(texels.data(), destination.at(pl.left, pl.top + r), pl.width, c);
    }
}

}  // namespace sprite_parts

namespace {

using namespace sprite_parts;

// Each product is shifted down before the sum, and the vector loops must round alike to match:
// with d and t 255 and weight 128 the parts are 126 and 127, giving 253, where shifting the sum
// would give 254. Even at weight 0 a non-zero d drops by one.
std::uint8_t blend_byte(std::uint8_t d, std::uint8_t t, const OpContext& c) {
    const int v = ((d * c.complement) >> 8) + ((t * c.weight) >> 8);
    return std::uint8_t(v > 255 ? 255 : v);
}

// ---- One pixel at a time: the reference operations. ----
using PixelFn = void (*)(const std::uint8_t* t, std::uint8_t* d, const OpContext& c);

bool is_key(const std::uint8_t* t, const OpContext& c) {
    // Byte 0 is blue, the key's lowest byte; the texel's fourth byte takes no part.
    return t[0] == (c.key & 0xFF) && t[1] == ((c.key >> 8) & 0xFF) &&
           t[2] == ((c.key >> 16) & 0xFF);
}
void op_copy(const std::uint8_t* t, std::uint8_t* d, const OpContext&) {
    for (int i = 0; i < 3; ++i) d[i] = t[i];
}
void op_add(const std::uint8_t* t, std::uint8_t* d, const OpContext&) {
    // The sum is formed as int, so 200 + 100 reaches the test as 300 and is held at 255 instead of
    // wrapping to 44.
    for (int i = 0; i < 3; ++i) d[i] = std::uint8_t(d[i] + t[i] > 255 ? 255 : d[i] + t[i]);
}
void op_sub(const std::uint8_t* t, std::uint8_t* d, const OpContext&) {
    for (int i = 0; i < 3; ++i) d[i] = std::uint8_t(d[i] < t[i] ? 0 : d[i] - t[i]);
}
void op_blend(const std::uint8_t* t, std::uint8_t* d, const OpContext& c) {
    for (int i = 0; i < 3; ++i) d[i] = blend_byte(d[i], t[i], c);
}
// Wraps an operation into another PixelFn, so plain and keyed forms fit the same tables; a key
// texel returns before anything is written.
template <PixelFn F>
void keyed(const std::uint8_t* t, std::uint8_t* d, const OpContext& c) {
    if (!is_key(t, c)) F(t, d, c);
}

PixelFn reference_op(PixelOp op) {
    switch (op) {
        case PixelOp::kCopy:
            return op_copy;
        case PixelOp::kCopyKeyed:
            return keyed<op_copy>;
        case PixelOp::kAdd:
            return op_add;
        case PixelOp::kAddKeyed:
            return keyed<op_add>;
        case PixelOp::kSub:
            return op_sub;
        case PixelOp::kSubKeyed:
            return keyed<op_sub>;
        case PixelOp::kBlend:
            return op_blend;
        case PixelOp::kBlendKeyed:
            return keyed<op_blend>;
    }
    // Reached only by a value outside the enumeration, which is then drawn as a plain copy.
    return op_copy;
}

// The operation is a template argument, so each instance is a whole row loop with its operation
// fixed, and the table call happens once per row rather than per pixel.
template <PixelFn F>
void combine_portable(const std::uint32_t* texels, std::uint8_t* out, int count,
                      const OpContext& c) {
    for (int x = 0; x < count; ++x)
        F(reinterpret_cast<const std::uint8_t*>(texels + x), out + x * 4, c);
}

void fetch_row_portable(const std::uint32_t* texel_row, const std::uint8_t* column, int count,
                        std::uint32_t* out) {
    for (int x = 0; x < count; ++x) out[x] = texel_row[column[x]];
}

void fetch_turned_portable(const std::uint32_t* texels, std::uint16_t u_row, std::uint16_t v_row,
                           const std::uint16_t* u_part, const std::uint16_t* v_part, int count,
                           std::uint32_t* out) {
    for (int x = 0; x < count; ++x) {
        const std::uint16_t u = std::uint16_t(u_row + u_part[x]);
        const std::uint16_t v = std::uint16_t(v_row + v_part[x]);
        // v's high byte already stands at 256 times the row, so it needs no shift: v 0x0380 and u
        // 0x0540 give 0x0305, row 3, column 5. Both sums wrap at 16 bits, which keeps the index
        // below 65536.
        out[x] = texels[(v & 0xFF00) | (u >> 8)];
    }
}

void combine_under_portable(const std::uint32_t* texels, std::uint8_t* out, std::uint8_t* done,
                            int count, std::uint32_t key) {
    combine_under_tail(texels, out, done, 0, count, key);
}

// The combining loop of each operation, in the order of PixelOp.
const CombineSet kCombinePortable = {combine_portable<op_copy>,  combine_portable<keyed<op_copy>>,
                                     combine_portable<op_add>,   combine_portable<keyed<op_add>>,
                                     combine_portable<op_sub>,   combine_portable<keyed<op_sub>>,
                                     combine_portable<op_blend>, combine_portable<keyed<op_blend>>};

// What each level puts in place of the loops below it, by level (none at the portable one).
using AddLoops = void (*)(LevelLoops&);
// Indexed by Level's value; loops_at passes over null entries.
constexpr std::array<AddLoops, 3> kAddLoops = {nullptr, SUNRISE_SSE2(add_sse2_loops),
                                               SUNRISE_AVX2(add_avx2_loops)};

// The texels are fetched one by one at every level: the processor's gather instructions measured
// slower here than single loads.
LevelLoops loops_at(Level level) {
    // Initialisers follow the field order of LevelLoops. The one-pass loops and the last three
    // entries start null, and the drawing code tests for that before taking those paths.
    LevelLoops loops{kCombinePortable,
                     {},
                     fetch_row_portable,
                     fetch_turned_portable,
                     combine_under_portable,
                     nullptr,
                     nullptr,
                     nullptr};
    // Ascending order matters: a higher level overwrites what a lower one installed and inherits
    // whatever it leaves alone.
    for (std::size_t l = 1; l <= std::size_t(level); ++l)
        if (kAddLoops[l] != nullptr) kAddLoops[l](loops);
    return loops;
}

}  // namespace

const sprite_parts::LevelLoops& sprite_parts::loops_of(Level level) {
    // Built on the first call, under the language's guard for local statics, so threads drawing
    // bands can share it; the returned reference stays valid until the program ends.
    static const std::array<LevelLoops, 3> all = {loops_at(Level::kPortable),
                                                  loops_at(Level::kSse2), loops_at(Level::kAvx2)};
    return all[std::size_t(level)];
}

void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    static const Level level = base::simd::best_level();
    draw_sprite(level, source, destination, params);
}

// Calls running side by side should not share a params whose zoom is 0, as place writes to it.
void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params, ScreenBand band) {
    static const Level level = base::simd::best_level();
    draw_sprite(level, source, destination, params, band);
}

namespace detail {
void draw_scaled_sprite(Level level, const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    // Capped at what the processor runs, so asking for a higher level falls back rather than
    // executing unsupported instructions.
    draw_sprite(std::min(level, base::simd::best_level()), source, destination, params);
}
}  // namespace detail

namespace reference {

// Shares place and context with the fast path, so a comparison between them tests the fetching and
// combining, not the placement.
void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    Placement pl;
    if (!place(params, pl)) return;
    const OpContext c = context(params);
    const PixelFn op = reference_op(params.pixel_op);
    std::uint8_t* d = destination.at(pl.left, pl.top);
    std::uint16_t v = pl.v_start;
    for (int r = 0; r < pl.rows; ++r) {
        std::uint16_t u = pl.u_start;
        for (int x = 0; x < pl.width; ++x) {
            const std::uint8_t* t = source.bytes.data() + ((v >> 8) * 256 + (u >> 8)) * 4;
            u = std::uint16_t(u + params.zoom_x);
            op(t, d, c);
            d += 4;
        }
        // d has already advanced by the drawn width; this covers the rest of the screen row and
        // lands on the next row's left column.
        d += (kScreenW - pl.width) * 4;
        v = std::uint16_t(v + params.zoom_y);
    }
}

}  // namespace reference

}  // namespace fx
