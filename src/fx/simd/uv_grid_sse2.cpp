// The grid mapper's SSE2 loops: a block's eight rows at once in 16-bit lanes, turned into screen
// rows by a transpose.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "fx/simd/uv_grid.h"

namespace fx::simd {

namespace {

// One block at a time, first with the eight rows in the eight 16-bit lanes: the edge values of
// row r are start + r * edge step, exactly as the reference accumulates them (16-bit wrap), and
// pixel k of every row is row start + k * row step. That gives, per pixel column k, the texel
// index (V & 0xFF00) | (U >> 8) of all eight rows (and the shade's high byte); a transpose
// turns these into one vector per screen row.
struct BlockRows {
    __m128i index[8];  // [row], lanes = pixels
    __m128i light[8];  // [row], lanes = pixels; shaded grids only
};

inline __m128i lane_ramp(int start, int step) {
    const __m128i r = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm_add_epi16(_mm_set1_epi16(std::int16_t(start)),
                         _mm_mullo_epi16(_mm_set1_epi16(std::int16_t(step)), r));
}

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

template <int EntryBytes>
inline void block_rows(const CornerGrid<EntryBytes>& grid, int i, int j, BlockRows& rows) {
    const std::uint8_t* tl = grid.entry(i, j);
    const std::uint8_t* tr = grid.entry(i + 1, j);
    const std::uint8_t* bl = grid.entry(i, j + 1);
    const std::uint8_t* br = grid.entry(i + 1, j + 1);
    const __m128i ul = lane_ramp(tl[0] << 8, short_way(bl[0], tl[0]) * 32);
    const __m128i vl = lane_ramp(tl[1] << 8, short_way(bl[1], tl[1]) * 32);
    const __m128i ur = lane_ramp(tr[0] << 8, short_way(br[0], tr[0]) * 32);
    const __m128i vr = lane_ramp(tr[1] << 8, short_way(br[1], tr[1]) * 32);
    const __m128i du = _mm_srai_epi16(_mm_sub_epi16(ur, ul), 3);
    const __m128i dv = _mm_srai_epi16(_mm_sub_epi16(vr, vl), 3);
    const __m128i high = _mm_set1_epi16(std::int16_t(0xFF00));
    __m128i u = ul, v = vl;
    for (int k = 0; k < 8; ++k) {
        rows.index[k] = _mm_or_si128(_mm_and_si128(v, high), _mm_srli_epi16(u, 8));
        u = _mm_add_epi16(u, du);
        v = _mm_add_epi16(v, dv);
    }
    transpose8x16(rows.index);
    if constexpr (EntryBytes == 3) {
        // The shade runs 0..0xFF00 without wrap. Its edge values are multiples of 32, so the
        // row step (sr - sl) / 8 equals sr / 8 - sl / 8, which 16-bit lanes hold exactly even
        // where the difference itself would not fit.
        const __m128i sl = lane_ramp(tl[2] << 8, (int(bl[2]) - tl[2]) * 32);
        const __m128i sr = lane_ramp(tr[2] << 8, (int(br[2]) - tr[2]) * 32);
        const __m128i ds = _mm_sub_epi16(_mm_srli_epi16(sr, 3), _mm_srli_epi16(sl, 3));
        __m128i shade = sl;
        for (int k = 0; k < 8; ++k) {
            rows.light[k] = _mm_srli_epi16(shade, 8);
            shade = _mm_add_epi16(shade, ds);
        }
        transpose8x16(rows.light);
    }
}

}  // namespace

void uv_rows_sse2(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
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
                _mm_store_si128(out, lo);
                _mm_store_si128(out + 1, hi);
            }
        }
    }
}

void uv_shade_rows_sse2(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture, int j0, int j1) {
    const std::uint8_t* texels = texture.bytes.data();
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
                const __m128i light16 = _mm_unpacklo_epi8(light8, light8);
                const __m128i light_lo =
                    _mm_andnot_si128(fourth, _mm_unpacklo_epi16(light16, light16));
                const __m128i light_hi =
                    _mm_andnot_si128(fourth, _mm_unpackhi_epi16(light16, light16));
                auto* out = reinterpret_cast<__m128i*>(destination.at(8 * i, 8 * j + row));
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

}  // namespace fx::simd

#endif
