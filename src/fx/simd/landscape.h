// The voxel landscape's vector paths: the SSE2 steps its plain loops begin with, and the row
// paths that work out a row's cells four (landscape_sse2.cpp) or eight (landscape_avx2.cpp) at a
// time.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/simd.h"
#include "gfx/types.h"

namespace fx::simd {

// The screen columns [x0, x1) a call draws; bands that cover the screen between them draw the
// pixels of one call, as each keeps the cells' order.
struct Columns {
    int x0 = 0, x1 = gfx::ScreenBuffer::kWidth;
};

// One row of at most 255 cells (J <= 127, so that its columns 128 - J .. 128 + J need no wrap)
// four or eight cells a step: every cell's rectangle and whether it shows are worked out first,
// with the same divisions as the other path, then the cells that show are filled in their order.
struct RowOfCells {
    int z, z_near, w, J, r;
};

// The cells of one row, worked out for the columns [x0, x1) of a band: their rectangles clipped
// to the band and the screen, which of them show, and their colours.
struct RowCells {
    int cells = 0, J = 0, w = 0, z = 1;
    std::uint32_t shows[8] = {};
    const std::uint32_t* colours = nullptr;
    alignas(32) int lefts[256], tops[256], rights[256], bottoms[256];
};

void cells_of_row_sse2(const std::uint8_t* h, const std::uint8_t* colour, const RowOfCells& row,
                       int eye, int cx, int cy, Columns band, RowCells& out);
void fill_cells_sse2(std::uint8_t* screen, const RowCells& c, int cx, Columns band);
void cells_of_row_avx2(const std::uint8_t* h, const std::uint8_t* colour, const RowOfCells& row,
                       int eye, int cx, int cy, Columns band, RowCells& out);
void fill_cells_avx2(std::uint8_t* screen, const RowCells& c, int cx, Columns band);

// The first pixels of a row of `width` filled with `value`, four a step; returns how many (0
// without SSE2), the plain loop doing the rest.
inline int fill_row_head(std::uint8_t* p, int width, std::uint32_t value) {
    int x = 0;
#if SUNRISE_SIMD_SSE2
    const __m128i v4 = _mm_set1_epi32(int(value));
    for (; x + 4 <= width; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x * 4), v4);
#else
    (void)p, (void)width, (void)value;
#endif
    return x;
}

// The cells' screen rows from their vertical numerators, four a step: tops[k] becomes cy +
// tops[k] / z and bottoms[k] cy + bottoms[k] / z_near, truncated, for the cells' whole groups of
// four (the tables are padded to them); returns how many (0 without SSE2).
inline int divide_cells_head(int* tops, int* bottoms, int cells, int z, int z_near, int cy) {
    int k = 0;
#if SUNRISE_SIMD_SSE2
    const __m128 zf = _mm_set1_ps(float(z)), znf = _mm_set1_ps(float(z_near));
    const __m128i centre = _mm_set1_epi32(cy);
    for (; k < cells; k += 4) {
        auto* t = reinterpret_cast<__m128i*>(tops + k);
        auto* b = reinterpret_cast<__m128i*>(bottoms + k);
        _mm_store_si128(t, _mm_add_epi32(centre, _mm_cvttps_epi32(_mm_div_ps(
                                                     _mm_cvtepi32_ps(_mm_load_si128(t)), zf))));
        _mm_store_si128(b, _mm_add_epi32(centre, _mm_cvttps_epi32(_mm_div_ps(
                                                     _mm_cvtepi32_ps(_mm_load_si128(b)), znf))));
    }
#else
    (void)tops, (void)bottoms, (void)cells, (void)z, (void)z_near, (void)cy;
#endif
    return k;
}

}  // namespace fx::simd
