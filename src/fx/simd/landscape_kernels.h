// What the landscape's row paths of every width share: the cells that can reach a band, and the
// walk over the cells that show, each filled by the path's own fill; internal to each file that
// includes it.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "fx/simd/landscape.h"

namespace fx::simd {
namespace {

// The cells k_low .. k_high - 1 that can reach the band: q(j) lies within 1 of 4096 j / z, so j
// from (x0 - cx - w) z / 4096 - 2 to (x1 - cx + w) z / 4096 + 2 holds every one. k_low is a
// multiple of 8, a whole step of either width.
inline void cells_reaching(int cells, int J, int w, int z, int cx, Columns band, int& k_low,
                           int& k_high) {
    const int j_low = int(std::floor(double(band.x0 - cx - w) * z / 4096)) - 2;
    const int j_high = int(std::ceil(double(band.x1 - cx + w) * z / 4096)) + 2;
    k_low = std::max(0, j_low + J) & ~7;
    k_high = std::min(cells, j_high + J + 1);
}

// The cells that show, in their order, cut to the band's columns (already inside when the cells
// were worked out for this band or a wider one), each drawn by fill(screen, left, top, right,
// bottom, value).
template <class Fill>
inline void fill_shown_cells(std::uint8_t* screen, const RowCells& c, int cx, Columns band,
                             const Fill& fill) {
    int k_low, k_high;
    cells_reaching(c.cells, c.J, c.w, c.z, cx, band, k_low, k_high);
    for (int word = k_low / 32; word * 32 < k_high; ++word) {
        std::uint32_t bits = c.shows[word];
        if (word == k_low / 32) bits &= ~0u << (k_low % 32);
        for (; bits != 0; bits &= bits - 1) {
            const int k = word * 32 + __builtin_ctz(bits);
            if (k >= k_high) break;
            const int left = std::max(c.lefts[k], band.x0), right = std::min(c.rights[k], band.x1);
            if (left < right) fill(screen, left, c.tops[k], right, c.bottoms[k], c.colours[k]);
        }
    }
}

}  // namespace
}  // namespace fx::simd
