// The voxel landscape's AVX2 row path: a row's cells worked out eight at a time, then the cells
// that show filled in their order.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fx/simd/landscape.h"

SUNRISE_AVX2_BEGIN

namespace fx::simd {

namespace {

constexpr int kW = gfx::ScreenBuffer::kWidth;
constexpr int kH = gfx::ScreenBuffer::kHeight;

// A rectangle of one value, left < right and top < bottom on screen: each row in whole registers
// of eight pixels, the last one overlapping the one before (the value is the same), and rows
// narrower than eight in two overlapping stores of four, two or one.
inline void fill_avx2(std::uint8_t* screen, int left, int top, int right, int bottom,
                      std::uint32_t value) {
    const int width = right - left;
    std::uint8_t* p = screen + (top * kW + left) * 4;
    const __m256i v8 = _mm256_set1_epi32(int(value));
    const __m128i v4 = _mm256_castsi256_si128(v8);
    for (int y = top; y < bottom; ++y, p += kW * 4) {
        if (width >= 8) {
            int x = 0;
            for (; x + 8 < width; x += 8)
                _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + x * 4), v8);
            _mm256_storeu_si256(reinterpret_cast<__m256i*>(p + (width - 8) * 4), v8);
        } else if (width >= 4) {
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p), v4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + (width - 4) * 4), v4);
        } else if (width >= 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v4);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + (width - 2) * 4), v4);
        } else {
            std::memcpy(p, &value, 4);
        }
    }
}

inline __m256i load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// Eight bytes as eight 32-bit lanes.
inline __m256i bytes(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

// The cells k_low .. k_high - 1 that can reach the band: q(j) lies within 1 of 4096 j / z, so j
// from (x0 - cx - w) z / 4096 - 2 to (x1 - cx + w) z / 4096 + 2 holds every one.
void cells_reaching(int cells, int J, int w, int z, int cx, Columns band, int& k_low, int& k_high) {
    const int j_low = int(std::floor(double(band.x0 - cx - w) * z / 4096)) - 2;
    const int j_high = int(std::ceil(double(band.x1 - cx + w) * z / 4096)) + 2;
    k_low = std::max(0, j_low + J) & ~7;
    k_high = std::min(cells, j_high + J + 1);
}

}  // namespace

void cells_of_row_avx2(const std::uint8_t* h, const std::uint8_t* colour, const RowOfCells& row,
                       int eye, int cx, int cy, Columns band, RowCells& out) {
    constexpr int kRoom = 256 + 16;
    // The row's heights and, per column, the lowest of the nearer row's three around it, as the
    // map lies in memory (a step past a row's end goes on in the next): padded so that whole
    // registers may be read past column 255.
    alignas(32) std::uint8_t own[kRoom], lowest[kRoom];
    alignas(32) std::uint8_t nearer[kRoom + 32];
    const int base = row.r * 256;
    std::memcpy(own, h + base, 256);
    std::memset(own + 256, 0, kRoom - 256);
    // Map row 0's nearer row is row 255, its first column's left neighbour the map's last byte.
    if (base >= 257)
        std::memcpy(nearer, h + base - 257, 258);
    else
        for (int x = -1; x <= 256; ++x) nearer[x + 1] = h[(base - 256 + x) & 0xFFFF];
    for (int x = 0; x < 256; x += 32)
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(lowest + x),
            _mm256_min_epu8(_mm256_min_epu8(load32(nearer + x), load32(nearer + x + 1)),
                            load32(nearer + x + 2)));
    std::memset(lowest + 256, 0, kRoom - 256);

    const int cells = 2 * row.J + 1, first = 128 - row.J;
    out.cells = cells, out.J = row.J, out.w = row.w, out.z = row.z;
    for (std::uint32_t& word : out.shows) word = 0;
    out.colours = reinterpret_cast<const std::uint32_t*>(colour) + base + first;
    const __m256 zf = _mm256_set1_ps(float(row.z)), znf = _mm256_set1_ps(float(row.z_near));
    const __m256i eye8 = _mm256_set1_epi32(eye), cy8 = _mm256_set1_epi32(cy);
    const __m256i cx8 = _mm256_set1_epi32(cx), w8 = _mm256_set1_epi32(row.w);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i kh = _mm256_set1_epi32(kH), kw = _mm256_set1_epi32(band.x1);
    const __m256i zero = _mm256_setzero_si256(), kx = _mm256_set1_epi32(band.x0);
    int k_low, k_high;
    cells_reaching(cells, row.J, row.w, row.z, cx, band, k_low, k_high);
    for (int k = k_low; k < k_high; k += 8) {
        const __m256i top_num =
            _mm256_slli_epi32(_mm256_sub_epi32(eye8, bytes(own + first + k)), 8);
        const __m256i bottom_num =
            _mm256_slli_epi32(_mm256_sub_epi32(eye8, bytes(lowest + first + k)), 8);
        const __m256i y_top = _mm256_add_epi32(
            cy8, _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(top_num), zf)));
        const __m256i y_bottom = _mm256_add_epi32(
            cy8, _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(bottom_num), znf)));
        // q(j) = 4096 j / z truncated; negative j truncate towards zero alike.
        const __m256i j = _mm256_add_epi32(lanes, _mm256_set1_epi32(k - row.J));
        const __m256i q =
            _mm256_cvttps_epi32(_mm256_div_ps(_mm256_cvtepi32_ps(_mm256_slli_epi32(j, 12)), zf));
        const __m256i left = _mm256_sub_epi32(_mm256_add_epi32(cx8, q), w8);
        const __m256i right = _mm256_add_epi32(_mm256_add_epi32(cx8, q), w8);
        const __m256i top = _mm256_min_epi32(y_top, y_bottom);
        const __m256i bottom = _mm256_max_epi32(y_top, y_bottom);
        // Shows: some height, at least one column in the band (w >= 1, so left < right; a right
        // edge at the band's left leaves none), and a cell of the row at all.
        __m256i hidden = _mm256_cmpeq_epi32(top, bottom);
        hidden = _mm256_or_si256(
            hidden, _mm256_cmpgt_epi32(top, _mm256_sub_epi32(kh, _mm256_set1_epi32(1))));
        hidden = _mm256_or_si256(hidden, _mm256_cmpgt_epi32(zero, bottom));
        hidden = _mm256_or_si256(
            hidden, _mm256_cmpgt_epi32(left, _mm256_sub_epi32(kw, _mm256_set1_epi32(1))));
        hidden = _mm256_or_si256(
            hidden, _mm256_cmpgt_epi32(_mm256_add_epi32(kx, _mm256_set1_epi32(1)), right));
        hidden = _mm256_or_si256(hidden,
                                 _mm256_cmpgt_epi32(_mm256_add_epi32(lanes, _mm256_set1_epi32(k)),
                                                    _mm256_set1_epi32(cells - 1)));
        out.shows[k / 32] |= std::uint32_t(~_mm256_movemask_ps(_mm256_castsi256_ps(hidden)) & 0xFF)
                             << (k % 32);
        _mm256_store_si256(reinterpret_cast<__m256i*>(out.lefts + k), _mm256_max_epi32(left, kx));
        _mm256_store_si256(reinterpret_cast<__m256i*>(out.rights + k), _mm256_min_epi32(right, kw));
        _mm256_store_si256(reinterpret_cast<__m256i*>(out.tops + k), _mm256_max_epi32(top, zero));
        _mm256_store_si256(reinterpret_cast<__m256i*>(out.bottoms + k),
                           _mm256_min_epi32(bottom, kh));
    }
}

// The cells that show, in their order, cut to the band's columns (already inside when the cells
// were worked out for this band or a wider one).
void fill_cells_avx2(std::uint8_t* screen, const RowCells& c, int cx, Columns band) {
    int k_low, k_high;
    cells_reaching(c.cells, c.J, c.w, c.z, cx, band, k_low, k_high);
    for (int word = k_low / 32; word * 32 < k_high; ++word) {
        std::uint32_t bits = c.shows[word];
        if (word == k_low / 32) bits &= ~0u << (k_low % 32);
        for (; bits != 0; bits &= bits - 1) {
            const int k = word * 32 + __builtin_ctz(bits);
            if (k >= k_high) break;
            const int left = std::max(c.lefts[k], band.x0), right = std::min(c.rights[k], band.x1);
            if (left < right) fill_avx2(screen, left, c.tops[k], right, c.bottoms[k], c.colours[k]);
        }
    }
}

void draw_row_avx2(std::uint8_t* screen, const std::uint8_t* h, const std::uint8_t* colour,
                   const RowOfCells& row, int eye, int cx, int cy, Columns band) {
    RowCells cells;
    cells_of_row_avx2(h, colour, row, eye, cx, cy, band, cells);
    fill_cells_avx2(screen, cells, cx, band);
}

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
