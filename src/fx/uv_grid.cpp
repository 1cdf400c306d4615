// The grid mapper: 8.8 coordinates stepped across each 8 x 8 block, one texel read per pixel.
#include "fx/uv_grid.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"
#include "gfx/strips.h"

namespace fx {

namespace {

// Byte difference read as -128..127, so interpolation goes the short way round (250 to 5 is +11).
int short_way(std::uint8_t to, std::uint8_t from) {
    // The wrap-around byte is what makes the signed reading work: 5 to 250 gives 245, read as -11,
    // so the texture is crossed backwards over the seam. A difference of exactly 128 is read as
    // -128, so a half turn goes downwards.
    return std::int8_t(std::uint8_t(to - from));
}

// 16-bit difference read as signed, then divided by 8 rounding towards minus infinity.
std::uint16_t row_step(std::uint16_t right, std::uint16_t left) {
    // The subtraction wraps at 16 bits first, so a left edge at 0xFF00 and a right edge at 0x0500
    // differ by 0x0600, a step of 192. Edge values here are corner bytes times 256 plus multiples
    // of 32, so the division by 8 leaves no remainder for these callers.
    return std::uint16_t(std::int16_t(std::uint16_t(right - left)) >> 3);
}

// The texture is addressed as 256 rows of 256 four-byte texels, with the high byte of v as row and
// that of u as column; fractions are dropped without filtering. For u = 0x0380 and v = 0x0200 the
// offset is (2 * 256 + 3) * 4 = 2060. Any u and v stay within the first 262144 bytes, so the
// texture must hold at least that many.
const std::uint8_t* texel(const gfx::Texture& texture, std::uint16_t u, std::uint16_t v) {
    return texture.bytes.data() + ((std::size_t(v >> 8) << 8) | (u >> 8)) * 4;
}

}  // namespace

namespace {

// The plain loops over block rows [j0, j1).
void plain_uv_rows(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                   int j0, int j1) {
    // Block row j reads corner rows j and j + 1, and 40 blocks across read 41 corners, so drawing
    // block rows 0 to 24 needs a grid of 41 by 26 entries.
    for (int j = j0; j < j1; ++j) {
        for (int i = 0; i < 40; ++i) {
            // Corners are shared with the neighbouring blocks, which is what makes the texture
            // continue from one block to the next.
            const std::uint8_t* tl = grid.entry(i, j);
            const std::uint8_t* tr = grid.entry(i + 1, j);
            const std::uint8_t* bl = grid.entry(i, j + 1);
            const std::uint8_t* br = grid.entry(i + 1, j + 1);
            // A byte difference is 256 units in 8.8, spread over eight rows: 256 / 8 = 32. From 10
            // at the top to 18 at the bottom the step is 8 * 32 = 256, one texel per row, and
            // eight steps take 0x0A00 to 0x1200, which is the lower corner exactly. Negative steps
            // are kept modulo 65536 and still add up correctly.
            const std::uint16_t dul = std::uint16_t(short_way(bl[0], tl[0]) * 32);
            const std::uint16_t dvl = std::uint16_t(short_way(bl[1], tl[1]) * 32);
            const std::uint16_t dur = std::uint16_t(short_way(br[0], tr[0]) * 32);
            const std::uint16_t dvr = std::uint16_t(short_way(br[1], tr[1]) * 32);
            std::uint16_t ul = std::uint16_t(tl[0] << 8), vl = std::uint16_t(tl[1] << 8);
            std::uint16_t ur = std::uint16_t(tr[0] << 8), vr = std::uint16_t(tr[1] << 8);
            for (int row = 0; row < 8; ++row) {
                // The horizontal step is worked out afresh for each row, because the left and
                // right edges move at different rates and the distance between them changes going
                // down.
                const std::uint16_t du = row_step(ur, ul), dv = row_step(vr, vl);
                std::uint16_t u = ul, v = vl;
                std::uint8_t* out = destination.at(8 * i, 8 * j + row);
                for (int k = 0; k < 8; ++k) {
                    // All four bytes of the texel are copied, so here the destination's fourth
                    // byte is replaced by the texture's, unlike in the shaded loops.
                    std::memcpy(out + 4 * k, texel(texture, u, v), 4);
                    u = std::uint16_t(u + du);
                    v = std::uint16_t(v + dv);
                }
                // The casts back to 16 bits let a coordinate run over the texture's edge and come
                // in again on the other side. The step after row 7 lands on the lower corners,
                // whose row is drawn by the block below.
                ul = std::uint16_t(ul + dul);
                vl = std::uint16_t(vl + dvl);
                ur = std::uint16_t(ur + dur);
                vr = std::uint16_t(vr + dvr);
            }
        }
    }
}

// The same walk as plain_uv_rows with a third value, the shade, interpolated alongside u and v and
// added to the colour. Only three bytes of each pixel are written.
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
            // Taking the short way round here would turn a change from 0 to 255 into a step of -1;
            // the full difference gives 255 * 32 = 8160 per row.
            const int dsr = (int(br[2]) - tr[2]) * 32;
            std::uint16_t ul = std::uint16_t(tl[0] << 8), vl = std::uint16_t(tl[1] << 8);
            std::uint16_t ur = std::uint16_t(tr[0] << 8), vr = std::uint16_t(tr[1] << 8);
            // The shade is held in plain int, since the difference of two edges can reach 65280
            // either way, which a signed 16-bit value could not hold.
            int sl = tl[2] << 8, sr = tr[2] << 8;
            for (int row = 0; row < 8; ++row) {
                const std::uint16_t du = row_step(ur, ul), dv = row_step(vr, vl);
                // Both edges are multiples of 32, so the shift is exact for negative differences
                // too. With sl = 0 and sr = 0xFF00 the step is 8160, and pixel 7 has 57120 >> 8 =
                // 223; the right corner's own value is first reached in the next block.
                const int ds = (sr - sl) >> 3;
                std::uint16_t u = ul, v = vl;
                int s = sl;
                std::uint8_t* out = destination.at(8 * i, 8 * j + row);
                for (int k = 0; k < 8; ++k) {
                    const std::uint8_t* t = texel(texture, u, v);
                    // Interpolation stays between the four corner shades, so s lies in 0..0xFF00
                    // and the light in 0..255; it can brighten a texel but not darken it.
                    const int light = s >> 8;
                    // The loop stops before the fourth byte, which keeps whatever the destination
                    // held.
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
                // The shade edges advance together with the u and v edges, after the row has been
                // drawn, so that row 0 uses the upper corners unchanged.
                sl += dsl;
                sr += dsr;
            }
        }
    }
}

}  // namespace

namespace reference {

// Runs the plain loops over all 25 block rows on the calling thread, whatever the processor
// offers, to give the result the vector versions have to equal.
void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture) {
    plain_uv_rows(grid, destination, texture, 0, 25);
}

// The shaded counterpart, which likewise bypasses the choice of level.
void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture) {
    plain_uv_shade_rows(grid, destination, texture, 0, 25);
}

}  // namespace reference

#if SUNRISE_SIMD_SSE2

namespace {

// One block at a time, first with the eight rows in the eight 16-bit lanes: the edge values of
// row r are start + r * edge step, exactly as the reference accumulates them (16-bit wrap), and
// pixel k of every row is row start + k * row step. That gives, per pixel column k, the texel
// index (V & 0xFF00) | (U >> 8) of all eight rows (and the shade's high byte); a transpose
// turns these into one vector per screen row.
struct BlockRows {
    // While block_rows fills it, element k holds pixel column k with rows as lanes; the layout
    // named here holds only after the transpose.
    __m128i index[8];  // [row], lanes = pixels
    // Left unset for grids without a shade byte, so it must not be read after such a call.
    __m128i light[8];  // [row], lanes = pixels; shaded grids only
};

// Lane r becomes start + r * step modulo 65536; the narrowing casts keep the low 16 bits, so
// values from 0x8000 up pass through unharmed. For a corner going from 250 to 5, start is 64000
// and step 352: lane 7 is 66464, which wraps to 928, texel 3.
inline __m128i lane_ramp(int start, int step) {
    const __m128i r = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm_add_epi16(_mm_set1_epi16(std::int16_t(start)),
                         _mm_mullo_epi16(_mm_set1_epi16(std::int16_t(step)), r));
}

// Three rounds of interleaving, by 16, 32 and 64 bits, move lane r of m[k] to lane k of m[r]. It
// works in place, since every input has been read into the t values before m is overwritten.
inline void transpose8x16(__m128i m[8]) {
    const __m128i t0 = _mm_unpacklo_epi16(m[0], m[1]), t1 = _mm_unpackhi_epi16(m[0], m[1]);
    const __m128i t2 = _mm_unpacklo_epi16(m[2], m[3]), t3 = _mm_unpackhi_epi16(m[2], m[3]);
    const __m128i t4 = _mm_unpacklo_epi16(m[4], m[5]), t5 = _mm_unpackhi_epi16(m[4], m[5]);
    const __m128i t6 = _mm_unpacklo_epi16(m[6], m[7]), t7 = _mm_unpackhi_epi16(m[6], m[7]);
    const __m128i u0 = _mm_unpacklo_epi32(t0, t2), u1 = _mm_unpackhi_epi32(t0, t2);
    const __m128i u2 = _mm_unpacklo_epi32(t1, t3), u3 = _mm_unpackhi_epi32(t1, t3);
    const __m128i u4 = _mm_unpacklo_epi32(t4, t6), u5 = _mm_unpackhi_epi32(t4, t6);
    const __m128i u6 = _mm_unpacklo_epi32(t5, t7), u7 = _mm_unpackhi_epi32(t5, t7);
    m[0] = _mm_unpacklo_epi64(u0, u4);
    m[1] = _mm_unpackhi_epi64(u0, u4);
    m[2] = _mm_unpacklo_epi64(u1, u5);
    m[3] = _mm_unpackhi_epi64(u1, u5);
    m[4] = _mm_unpacklo_epi64(u2, u6);
    m[5] = _mm_unpackhi_epi64(u2, u6);
    m[6] = _mm_unpacklo_epi64(u3, u7);
    m[7] = _mm_unpackhi_epi64(u3, u7);
}

// Works out one block without touching the screen: the results in rows are ready for gather_row,
// one vector per screen row. EntryBytes decides at compile time whether the shade is computed as
// well.
template <int EntryBytes>
inline void block_rows(const CornerGrid<EntryBytes>& grid, int i, int j, BlockRows& rows) {
    const std::uint8_t* tl = grid.entry(i, j);
    const std::uint8_t* tr = grid.entry(i + 1, j);
    const std::uint8_t* bl = grid.entry(i, j + 1);
    const std::uint8_t* br = grid.entry(i + 1, j + 1);
    // Each of these four vectors is one edge of the block for all eight rows at once, replacing
    // the row-by-row accumulation of the plain loops.
    const __m128i ul = lane_ramp(tl[0] << 8, short_way(bl[0], tl[0]) * 32);
    const __m128i vl = lane_ramp(tl[1] << 8, short_way(bl[1], tl[1]) * 32);
    const __m128i ur = lane_ramp(tr[0] << 8, short_way(br[0], tr[0]) * 32);
    const __m128i vr = lane_ramp(tr[1] << 8, short_way(br[1], tr[1]) * 32);
    // The wrapping subtraction and the arithmetic shift do what row_step does, lane by lane. A
    // logical shift would break steps that go backwards.
    const __m128i du = _mm_srai_epi16(_mm_sub_epi16(ur, ul), 3);
    const __m128i dv = _mm_srai_epi16(_mm_sub_epi16(vr, vl), 3);
    const __m128i high = _mm_set1_epi16(std::int16_t(0xFF00));
    __m128i u = ul, v = vl;
    for (int k = 0; k < 8; ++k) {
        // V's high byte already sits where the row number belongs, so only U is shifted down: v =
        // 0x0280 and u = 0x0340 give 0x0203, row 2, column 3. The result is a texel number, not
        // yet a byte offset.
        rows.index[k] = _mm_or_si128(_mm_and_si128(v, high), _mm_srli_epi16(u, 8));
        u = _mm_add_epi16(u, du);
        v = _mm_add_epi16(v, dv);
    }
    // Pixels were stepped down the columns, but texels are fetched and stored by screen row, hence
    // the turn.
    transpose8x16(rows.index);
    if constexpr (EntryBytes == 3) {
        // The shade runs 0..0xFF00 without wrap. Its edge values are multiples of 32, so the
        // row step (sr - sl) / 8 equals sr / 8 - sl / 8, which 16-bit lanes hold exactly even
        // where the difference itself would not fit.
        const __m128i sl = lane_ramp(tl[2] << 8, (int(bl[2]) - tl[2]) * 32);
        const __m128i sr = lane_ramp(tr[2] << 8, (int(br[2]) - tr[2]) * 32);
        // The shifts are logical because the shade is unsigned here. With sl = 0 and sr = 0xFF00,
        // subtracting first would give 65280, read as -256, and a step of -32 in place of 8160.
        const __m128i ds = _mm_sub_epi16(_mm_srli_epi16(sr, 3), _mm_srli_epi16(sl, 3));
        __m128i shade = sl;
        for (int k = 0; k < 8; ++k) {
            // A logical shift again: shades of 128 and more have the top bit set, and an
            // arithmetic shift would smear it into the light value.
            rows.light[k] = _mm_srli_epi16(shade, 8);
            shade = _mm_add_epi16(shade, ds);
        }
        transpose8x16(rows.light);
    }
}

// The mask lets callers pass a 64-bit word shifted down to the wanted lane without clearing the
// lanes above it. The copy through memcpy puts no alignment demand on the texture.
inline __m128i load_texel(const std::uint8_t* texels, std::uint64_t index) {
    std::int32_t t;
    std::memcpy(&t, texels + (index & 0xFFFF) * 4, 4);
    return _mm_cvtsi32_si128(t);
}

// The eight texels of one block row, as two vectors of four pixels.
inline void gather_row(const std::uint8_t* texels, __m128i indices, __m128i& lo, __m128i& hi) {
    // The eight 16-bit indices leave the vector as two 64-bit words, lane 0 lowest, so shifts of
    // 0, 16, 32 and 48 pick out pixels 0 to 3 from a and 4 to 7 from b.
    const std::uint64_t a = std::uint64_t(_mm_cvtsi128_si64(indices));
    const std::uint64_t b = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(indices, indices)));
    // Pairing 0 with 1 and 2 with 3, then joining the pairs, keeps the pixels in screen order from
    // left to right.
    lo = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(load_texel(texels, a), load_texel(texels, a >> 16)),
        _mm_unpacklo_epi32(load_texel(texels, a >> 32), load_texel(texels, a >> 48)));
    hi = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(load_texel(texels, b), load_texel(texels, b >> 16)),
        _mm_unpacklo_epi32(load_texel(texels, b >> 32), load_texel(texels, b >> 48)));
}

// Draws what plain_uv_rows draws, one block at a time, overwriting whole pixels including the
// fourth byte.
void uv_rows(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
             int j0, int j1) {
    const std::uint8_t* texels = texture.bytes.data();
    BlockRows rows;
    for (int j = j0; j < j1; ++j) {
        for (int i = 0; i < 40; ++i) {
            block_rows(grid, i, j, rows);
            for (int row = 0; row < 8; ++row) {
                __m128i lo, hi;
                gather_row(texels, rows.index[row], lo, hi);
                auto* out = reinterpret_cast<__m128i*>(destination.at(8 * i, 8 * j + row));
                // These stores need a 16-byte aligned address. A block is 32 bytes wide, so it is
                // enough that every screen row starts on such a boundary.
                _mm_store_si128(out, lo);
                _mm_store_si128(out + 1, hi);
            }
        }
    }
}

// Gives the same pixels as plain_uv_shade_rows. Since whole vectors are stored, the fourth bytes
// have to be read from the destination and merged back in.
void uv_shade_rows(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                   const gfx::Texture& texture, int j0, int j1) {
    const std::uint8_t* texels = texture.bytes.data();
    // Selects the highest byte of each 32-bit pixel, which in x86 byte order is the one at offset
    // 3.
    const __m128i fourth = _mm_set1_epi32(std::int32_t(0xFF000000u));
    BlockRows rows;
    for (int j = j0; j < j1; ++j) {
        for (int i = 0; i < 40; ++i) {
            block_rows(grid, i, j, rows);
            for (int row = 0; row < 8; ++row) {
                __m128i lo, hi;
                gather_row(texels, rows.index[row], lo, hi);
                // Light bytes (L, L, L, 0) per pixel, added with saturation.
                const __m128i light8 = _mm_packus_epi16(rows.light[row], rows.light[row]);
                // Doubling the bytes here and the byte pairs in the next step turns each light
                // value L into L, L, L, L, before the mask clears the fourth. Packing to bytes
                // loses nothing, as the light is at most 255.
                const __m128i light16 = _mm_unpacklo_epi8(light8, light8);
                const __m128i light_lo =
                    _mm_andnot_si128(fourth, _mm_unpacklo_epi16(light16, light16));
                const __m128i light_hi =
                    _mm_andnot_si128(fourth, _mm_unpackhi_epi16(light16, light16));
                auto* out = reinterpret_cast<__m128i*>(destination.at(8 * i, 8 * j + row));
                // Saturating addition stands in for min(255, t + light): 200 + 100 stays at 255
                // rather than wrapping to 44. The texel's own fourth byte is then cleared to make
                // room for the destination's.
                const __m128i lit_lo = _mm_andnot_si128(fourth, _mm_adds_epu8(lo, light_lo));
                const __m128i lit_hi = _mm_andnot_si128(fourth, _mm_adds_epu8(hi, light_hi));
                _mm_store_si128(out,
                                _mm_or_si128(lit_lo, _mm_and_si128(fourth, _mm_load_si128(out))));
                _mm_store_si128(
                    out + 1, _mm_or_si128(lit_hi, _mm_and_si128(fourth, _mm_load_si128(out + 1))));
            }
        }
    }
}

}  // namespace

#else

namespace {
// Without SSE2 the same names lead to the plain loops, so the functions that choose a level can
// call them in either build.
void uv_rows(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
             int j0, int j1) {
    plain_uv_rows(grid, destination, texture, j0, j1);
}
void uv_shade_rows(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                   const gfx::Texture& texture, int j0, int j1) {
    plain_uv_shade_rows(grid, destination, texture, j0, j1);
}
}  // namespace

#endif

#if SUNRISE_SIMD_AVX2

namespace {

// Two neighbouring blocks at a time: block i in the low 128 bits, block i + 1 in the high, each
// worked as in block_rows (the transpose stays inside each half), so that one register holds a
// screen row's indices of both blocks.
struct BlockPairRows {
    // As in BlockRows, this layout holds only after the transpose; before it, element k is pixel
    // column k of both blocks.
    __m256i index[8];  // [row], lanes = pixels of block i, then of block i + 1
    __m256i light[8];
};

// lane_ramp for two blocks: the a values fill the low half and the b values the high half. The
// lane numbers start again at 0 in the upper half because each block counts its own rows.
SUNRISE_TARGET_AVX2 inline __m256i pair_ramp(int start_a, int step_a, int start_b, int step_b) {
    const __m256i r = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i start = _mm256_set_m128i(_mm_set1_epi16(std::int16_t(start_b)),
                                           _mm_set1_epi16(std::int16_t(start_a)));
    const __m256i step = _mm256_set_m128i(_mm_set1_epi16(std::int16_t(step_b)),
                                          _mm_set1_epi16(std::int16_t(step_a)));
    return _mm256_add_epi16(start, _mm256_mullo_epi16(step, r));
}

// The 256-bit unpack instructions work within each 128-bit half, so the steps of transpose8x16
// carry over unchanged and the two blocks never mix.
SUNRISE_TARGET_AVX2 inline void transpose8x16_pair(__m256i m[8]) {
    const __m256i t0 = _mm256_unpacklo_epi16(m[0], m[1]), t1 = _mm256_unpackhi_epi16(m[0], m[1]);
    const __m256i t2 = _mm256_unpacklo_epi16(m[2], m[3]), t3 = _mm256_unpackhi_epi16(m[2], m[3]);
    const __m256i t4 = _mm256_unpacklo_epi16(m[4], m[5]), t5 = _mm256_unpackhi_epi16(m[4], m[5]);
    const __m256i t6 = _mm256_unpacklo_epi16(m[6], m[7]), t7 = _mm256_unpackhi_epi16(m[6], m[7]);
    const __m256i u0 = _mm256_unpacklo_epi32(t0, t2), u1 = _mm256_unpackhi_epi32(t0, t2);
    const __m256i u2 = _mm256_unpacklo_epi32(t1, t3), u3 = _mm256_unpackhi_epi32(t1, t3);
    const __m256i u4 = _mm256_unpacklo_epi32(t4, t6), u5 = _mm256_unpackhi_epi32(t4, t6);
    const __m256i u6 = _mm256_unpacklo_epi32(t5, t7), u7 = _mm256_unpackhi_epi32(t5, t7);
    m[0] = _mm256_unpacklo_epi64(u0, u4);
    m[1] = _mm256_unpackhi_epi64(u0, u4);
    m[2] = _mm256_unpacklo_epi64(u1, u5);
    m[3] = _mm256_unpackhi_epi64(u1, u5);
    m[4] = _mm256_unpacklo_epi64(u2, u6);
    m[5] = _mm256_unpackhi_epi64(u2, u6);
    m[6] = _mm256_unpacklo_epi64(u3, u7);
    m[7] = _mm256_unpackhi_epi64(u3, u7);
}

// The left edges of two blocks for byte c of their entries (u or v): 8.8 values going down.
SUNRISE_TARGET_AVX2 inline __m256i edge(const std::uint8_t* top_a, const std::uint8_t* bottom_a,
                                        const std::uint8_t* top_b, const std::uint8_t* bottom_b,
                                        int c) {
    // Passing corners one column further right gives the right edges instead. The shade must not
    // go through here, since short_way would wrap it.
    return pair_ramp(top_a[c] << 8, short_way(bottom_a[c], top_a[c]) * 32, top_b[c] << 8,
                     short_way(bottom_b[c], top_b[c]) * 32);
}

// Block i + 1 is always worked out too, so corner columns i to i + 2 are read and i may be at most
// 38 in a row of 40 blocks.
template <int EntryBytes>
SUNRISE_TARGET_AVX2 inline void block_pair_rows(const CornerGrid<EntryBytes>& grid, int i, int j,
                                                BlockPairRows& rows) {
    const std::uint8_t* t0 = grid.entry(i, j);
    const std::uint8_t* t1 = grid.entry(i + 1, j);
    const std::uint8_t* t2 = grid.entry(i + 2, j);
    const std::uint8_t* b0 = grid.entry(i, j + 1);
    const std::uint8_t* b1 = grid.entry(i + 1, j + 1);
    const std::uint8_t* b2 = grid.entry(i + 2, j + 1);
    const __m256i ul = edge(t0, b0, t1, b1, 0), vl = edge(t0, b0, t1, b1, 1);
    // Corner column i + 1 serves twice, as the right edge of the first block and as the left edge
    // of the second.
    const __m256i ur = edge(t1, b1, t2, b2, 0), vr = edge(t1, b1, t2, b2, 1);
    const __m256i du = _mm256_srai_epi16(_mm256_sub_epi16(ur, ul), 3);
    const __m256i dv = _mm256_srai_epi16(_mm256_sub_epi16(vr, vl), 3);
    const __m256i high = _mm256_set1_epi16(std::int16_t(0xFF00));
    __m256i u = ul, v = vl;
    for (int k = 0; k < 8; ++k) {
        rows.index[k] = _mm256_or_si256(_mm256_and_si256(v, high), _mm256_srli_epi16(u, 8));
        u = _mm256_add_epi16(u, du);
        v = _mm256_add_epi16(v, dv);
    }
    transpose8x16_pair(rows.index);
    if constexpr (EntryBytes == 3) {
        // As in block_rows: the row step of the shade is sr / 8 - sl / 8.
        const __m256i sl =
            pair_ramp(t0[2] << 8, (int(b0[2]) - t0[2]) * 32, t1[2] << 8, (int(b1[2]) - t1[2]) * 32);
        const __m256i sr =
            pair_ramp(t1[2] << 8, (int(b1[2]) - t1[2]) * 32, t2[2] << 8, (int(b2[2]) - t2[2]) * 32);
        // Each edge is divided before subtracting, for then neither term exceeds 8160 and the
        // signed step fits its lane.
        const __m256i ds = _mm256_sub_epi16(_mm256_srli_epi16(sr, 3), _mm256_srli_epi16(sl, 3));
        __m256i shade = sl;
        for (int k = 0; k < 8; ++k) {
            rows.light[k] = _mm256_srli_epi16(shade, 8);
            shade = _mm256_add_epi16(shade, ds);
        }
        transpose8x16_pair(rows.light);
    }
}

// The eight texels of one block row in one register. Loaded one by one, as gather_row does: on
// the processors measured the gather instruction was no faster than the SSE2 loop.
SUNRISE_TARGET_AVX2 inline __m256i gather8(const std::uint8_t* texels, __m128i indices) {
    __m128i lo, hi;
    gather_row(texels, indices, lo, hi);
    // The cast leaves the upper half undefined, which does no harm because the insert fills it
    // with pixels 4 to 7.
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

// Draws the same pixels as uv_rows, two blocks per step; 40 is even, so no single block is left
// over at the end of a row.
SUNRISE_TARGET_AVX2 void uv_rows_avx2(const UVGrid& grid, gfx::ScreenBuffer& destination,
                                      const gfx::Texture& texture, int j0, int j1) {
    const std::uint8_t* texels = texture.bytes.data();
    BlockPairRows rows;
    for (int j = j0; j < j1; ++j) {
        for (int i = 0; i < 40; i += 2) {
            block_pair_rows(grid, i, j, rows);
            for (int row = 0; row < 8; ++row) {
                auto* out = reinterpret_cast<__m256i*>(destination.at(8 * i, 8 * j + row));
                // The low half of the index vector belongs to block i and covers 32 bytes of
                // screen; block i + 1 follows directly at out + 1. The stores are unaligned, so
                // 32-byte alignment of the screen is not required.
                _mm256_storeu_si256(out, gather8(texels, _mm256_castsi256_si128(rows.index[row])));
                _mm256_storeu_si256(out + 1,
                                    gather8(texels, _mm256_extracti128_si256(rows.index[row], 1)));
            }
        }
    }
}

// The texels of eight pixels lit by their light (L, L, L, 0) with saturation, the fourth bytes
// taken from what `out` held.
SUNRISE_TARGET_AVX2 inline void lit8(const std::uint8_t* texels, __m128i indices, __m128i light,
                                     __m256i* out) {
    // Widening puts each light value in byte 0 of its 32-bit lane. The pattern copies that byte to
    // the three colour positions, and -128, having its top bit set, makes the fourth zero. The
    // shuffle works per 128-bit half, so the offsets repeat.
    const __m256i spread =
        _mm256_setr_epi8(0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128, 0, 0, 0,
                         -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128);
    const __m256i fourth = _mm256_set1_epi32(std::int32_t(0xFF000000u));
    const __m256i lit = _mm256_adds_epu8(gather8(texels, indices),
                                         _mm256_shuffle_epi8(_mm256_cvtepu16_epi32(light), spread));
    // The blend takes a byte from the old contents wherever the mask's top bit is set, that is
    // only in the fourth bytes, so out must be readable and hold the earlier pixels.
    _mm256_storeu_si256(out, _mm256_blendv_epi8(lit, _mm256_loadu_si256(out), fourth));
}

// The shaded form of uv_rows_avx2, with lit8 doing the lighting and the merge with the
// destination.
SUNRISE_TARGET_AVX2 void uv_shade_rows_avx2(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                                            const gfx::Texture& texture, int j0, int j1) {
    const std::uint8_t* texels = texture.bytes.data();
    BlockPairRows rows;
    for (int j = j0; j < j1; ++j) {
        for (int i = 0; i < 40; i += 2) {
            block_pair_rows(grid, i, j, rows);
            for (int row = 0; row < 8; ++row) {
                auto* out = reinterpret_cast<__m256i*>(destination.at(8 * i, 8 * j + row));
                // Indices and light must come from the same half of their vectors, low for block i
                // and high for block i + 1, or one block would be lit with its neighbour's shade.
                lit8(texels, _mm256_castsi256_si128(rows.index[row]),
                     _mm256_castsi256_si128(rows.light[row]), out);
                lit8(texels, _mm256_extracti128_si256(rows.index[row], 1),
                     _mm256_extracti128_si256(rows.light[row], 1), out + 1);
            }
        }
    }
}

}  // namespace

#endif

namespace {
// Block rows [j0, j1) at the given level.
void uv_rows_at(base::simd::Level level, const UVGrid& grid, gfx::ScreenBuffer& destination,
                const gfx::Texture& texture, int j0, int j1) {
#if SUNRISE_SIMD_AVX2
    // The level is not checked against the processor here: callers pass best_level() or something
    // no higher, as running AVX2 code without support for it would fault.
    if (level >= base::simd::Level::kAvx2) return uv_rows_avx2(grid, destination, texture, j0, j1);
#endif
    if (level >= base::simd::Level::kSse2) return uv_rows(grid, destination, texture, j0, j1);
    plain_uv_rows(grid, destination, texture, j0, j1);
}
// The same choice for shaded grids, from the highest level down, so a build without the AVX2 code
// falls through to the next one.
void uv_shade_rows_at(base::simd::Level level, const UVShadeGrid& grid,
                      gfx::ScreenBuffer& destination, const gfx::Texture& texture, int j0, int j1) {
#if SUNRISE_SIMD_AVX2
    if (level >= base::simd::Level::kAvx2)
        return uv_shade_rows_avx2(grid, destination, texture, j0, j1);
#endif
    if (level >= base::simd::Level::kSse2) return uv_shade_rows(grid, destination, texture, j0, j1);
    plain_uv_shade_rows(grid, destination, texture, j0, j1);
}
}  // namespace

namespace {
// The 25 rows of blocks in one strip per thread.
template <class Rows>
void by_strips(const gfx::Strips& strips, const Rows& rows) {
    // No more strips than block rows, so with 32 threads only 25 are asked for. A block row is the
    // smallest unit handed out.
    const int count = std::min(25, strips.threads());
    // Strips can be drawn at the same time because block row j writes only screen rows 8j to 8j +
    // 7, while the grid and texture are only read. Neighbouring strips do read the corner row
    // between them in common.
    strips.run(count, [&](int k) {
        const gfx::Share s = gfx::share(25, count, k);
        rows(s.begin, s.end);
    });
}
}  // namespace

// Without strips, all 25 block rows are drawn on the calling thread at the best level.
void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture) {
    uv_rows_at(base::simd::best_level(), grid, destination, texture, 0, 25);
}

void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture) {
    uv_shade_rows_at(base::simd::best_level(), grid, destination, texture, 0, 25);
}

// The level is looked up once, before the work is split, and every strip uses that same value.
void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                  const gfx::Strips& strips) {
    const base::simd::Level level = base::simd::best_level();
    by_strips(strips,
              [&](int j0, int j1) { uv_rows_at(level, grid, destination, texture, j0, j1); });
}

// Each strip reads back fourth bytes only from the rows it writes itself, so the merge needs no
// ordering between threads.
void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture, const gfx::Strips& strips) {
    const base::simd::Level level = base::simd::best_level();
    by_strips(strips,
              [&](int j0, int j1) { uv_shade_rows_at(level, grid, destination, texture, j0, j1); });
}

namespace detail {
// The requested level is capped at best_level(), so asking for more than that draws at the best
// one instead of failing; a comparison between levels may then run the same code twice.
void draw_uv_grid(base::simd::Level level, const UVGrid& grid, gfx::ScreenBuffer& destination,
                  const gfx::Texture& texture) {
    uv_rows_at(std::min(level, base::simd::best_level()), grid, destination, texture, 0, 25);
}
// Capped in the same way, and drawn on the calling thread without strips.
void draw_uv_shade_grid(base::simd::Level level, const UVShadeGrid& grid,
                        gfx::ScreenBuffer& destination, const gfx::Texture& texture) {
    uv_shade_rows_at(std::min(level, base::simd::best_level()), grid, destination, texture, 0, 25);
}
}  // namespace detail

}  // namespace fx
