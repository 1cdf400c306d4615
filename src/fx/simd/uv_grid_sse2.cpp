// The grid mapper's SSE2 loops: a block's eight rows at once in 16-bit lanes, turned into screen
// rows by a transpose.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "base/simd/lanes.h"
#include "fx/simd/uv_grid.h"
#include "fx/simd/uv_grid_kernels.h"

namespace fx::simd {

namespace {

using base::simd::Sse2Lanes;

// One block at a time: the edge values of row r in lane r, start + r * edge step, exactly as the
// plain loop accumulates them (16-bit wrap), then the block's indices and light by screen row.
struct BlockRows {
    __m128i index[8];  // [row], lanes = pixels
    __m128i light[8];  // [row], lanes = pixels; shaded grids only
};

inline __m128i lane_ramp(int start, int step) {
    const __m128i r = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm_add_epi16(_mm_set1_epi16(std::int16_t(start)),
                         _mm_mullo_epi16(_mm_set1_epi16(std::int16_t(step)), r));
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
    block_indices<Sse2Lanes>(ul, vl, ur, vr, rows.index);
    if constexpr (EntryBytes == 3)
        block_light<Sse2Lanes>(lane_ramp(tl[2] << 8, (int(bl[2]) - tl[2]) * 32),
                               lane_ramp(tr[2] << 8, (int(br[2]) - tr[2]) * 32), rows.light);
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
