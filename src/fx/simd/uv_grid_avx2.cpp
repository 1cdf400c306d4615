// The grid mapper's AVX2 loops: two neighbouring blocks a step, one in each 128-bit half.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "base/simd/lanes.h"
#include "fx/simd/uv_grid.h"

SUNRISE_AVX2_BEGIN

#include "base/simd/lanes_avx2.h"
#include "fx/simd/uv_grid_kernels.h"

namespace fx::simd {

namespace {

using base::simd::Avx2Lanes;

// Two neighbouring blocks at a time: block i in the low 128 bits, block i + 1 in the high, each
// worked as in block_rows (the transpose stays inside each half), so that one register holds a
// screen row's indices of both blocks.
struct BlockPairRows {
    __m256i index[8];  // [row], lanes = pixels of block i, then of block i + 1
    __m256i light[8];
};

inline __m256i pair_ramp(int start_a, int step_a, int start_b, int step_b) {
    const __m256i r = _mm256_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7, 0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i start = _mm256_set_m128i(_mm_set1_epi16(std::int16_t(start_b)),
                                           _mm_set1_epi16(std::int16_t(start_a)));
    const __m256i step = _mm256_set_m128i(_mm_set1_epi16(std::int16_t(step_b)),
                                          _mm_set1_epi16(std::int16_t(step_a)));
    return _mm256_add_epi16(start, _mm256_mullo_epi16(step, r));
}

// The left edges of two blocks for byte c of their entries (u or v): 8.8 values going down.
inline __m256i edge(const std::uint8_t* top_a, const std::uint8_t* bottom_a,
                    const std::uint8_t* top_b, const std::uint8_t* bottom_b, int c) {
    return pair_ramp(top_a[c] << 8, short_way(bottom_a[c], top_a[c]) * 32, top_b[c] << 8,
                     short_way(bottom_b[c], top_b[c]) * 32);
}

template <int EntryBytes>
inline void block_pair_rows(const CornerGrid<EntryBytes>& grid, int i, int j, BlockPairRows& rows) {
    const std::uint8_t* t0 = grid.entry(i, j);
    const std::uint8_t* t1 = grid.entry(i + 1, j);
    const std::uint8_t* t2 = grid.entry(i + 2, j);
    const std::uint8_t* b0 = grid.entry(i, j + 1);
    const std::uint8_t* b1 = grid.entry(i + 1, j + 1);
    const std::uint8_t* b2 = grid.entry(i + 2, j + 1);
    const __m256i ul = edge(t0, b0, t1, b1, 0), vl = edge(t0, b0, t1, b1, 1);
    const __m256i ur = edge(t1, b1, t2, b2, 0), vr = edge(t1, b1, t2, b2, 1);
    block_indices<Avx2Lanes>(ul, vl, ur, vr, rows.index);
    if constexpr (EntryBytes == 3)
        block_light<Avx2Lanes>(
            pair_ramp(t0[2] << 8, (int(b0[2]) - t0[2]) * 32, t1[2] << 8, (int(b1[2]) - t1[2]) * 32),
            pair_ramp(t1[2] << 8, (int(b1[2]) - t1[2]) * 32, t2[2] << 8, (int(b2[2]) - t2[2]) * 32),
            rows.light);
}

// The eight texels of one block row in one register. Loaded one by one, as gather_row does: on
// the processors measured the gather instruction was no faster than the SSE2 loop.
inline __m256i gather8(const std::uint8_t* texels, __m128i indices) {
    __m128i lo, hi;
    gather_row(texels, indices, lo, hi);
    return _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
}

}  // namespace

void uv_rows_avx2(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                  int j0, int j1) {
    const std::uint8_t* texels = texture.bytes.data();
    BlockPairRows rows;
    for (int j = j0; j < j1; ++j) {
        for (int i = 0; i < 40; i += 2) {
            block_pair_rows(grid, i, j, rows);
            for (int row = 0; row < 8; ++row) {
                auto* out = reinterpret_cast<__m256i*>(destination.at(8 * i, 8 * j + row));
                _mm256_storeu_si256(out, gather8(texels, _mm256_castsi256_si128(rows.index[row])));
                _mm256_storeu_si256(out + 1,
                                    gather8(texels, _mm256_extracti128_si256(rows.index[row], 1)));
            }
        }
    }
}

// The texels of eight pixels lit by their light (L, L, L, 0) with saturation, the fourth bytes
// taken from what `out` held.
inline void lit8(const std::uint8_t* texels, __m128i indices, __m128i light, __m256i* out) {
    const __m256i spread =
        _mm256_setr_epi8(0, 0, 0, -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128, 0, 0, 0,
                         -128, 4, 4, 4, -128, 8, 8, 8, -128, 12, 12, 12, -128);
    const __m256i fourth = _mm256_set1_epi32(std::int32_t(0xFF000000u));
    const __m256i lit = _mm256_adds_epu8(gather8(texels, indices),
                                         _mm256_shuffle_epi8(_mm256_cvtepu16_epi32(light), spread));
    _mm256_storeu_si256(out, _mm256_blendv_epi8(lit, _mm256_loadu_si256(out), fourth));
}

void uv_shade_rows_avx2(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture, int j0, int j1) {
    const std::uint8_t* texels = texture.bytes.data();
    BlockPairRows rows;
    for (int j = j0; j < j1; ++j) {
        for (int i = 0; i < 40; i += 2) {
            block_pair_rows(grid, i, j, rows);
            for (int row = 0; row < 8; ++row) {
                auto* out = reinterpret_cast<__m256i*>(destination.at(8 * i, 8 * j + row));
                lit8(texels, _mm256_castsi256_si128(rows.index[row]),
                     _mm256_castsi256_si128(rows.light[row]), out);
                lit8(texels, _mm256_extracti128_si256(rows.index[row], 1),
                     _mm256_extracti128_si256(rows.light[row], 1), out + 1);
            }
        }
    }
}

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
