// The voxel landscape's AVX2 row path: a row's cells worked out eight at a time, then the cells
// that show filled in their order.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include <algorithm>
#include <cmath>
#include <cstring>

#include "fx/simd/landscape.h"

SUNRISE_AVX2_BEGIN

#include "fx/simd/landscape_kernels.h"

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

void fill_cells_avx2(std::uint8_t* screen, const RowCells& c, int cx, Columns band) {
    // A lambda, not the function itself, so that the fill is inlined in the walk.
    fill_shown_cells(screen, c, cx, band,
                     [](std::uint8_t* s, int l, int t, int r, int b, std::uint32_t v) {
                         fill_avx2(s, l, t, r, b, v);
                     });
}

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
