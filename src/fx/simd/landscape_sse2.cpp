// The voxel landscape's SSE2 row path: a row's cells worked out four at a time, then the cells
// that show filled in their order, as the AVX2 path does eight at a time. What AVX2 has as one
// instruction and SSE2 has not (32-bit minimum and maximum, bytes widened to 32-bit lanes) takes
// two or three here.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include <cstring>

#include "fx/simd/landscape.h"
#include "fx/simd/landscape_kernels.h"

namespace fx::simd {

namespace {

constexpr int kW = gfx::ScreenBuffer::kWidth;
constexpr int kH = gfx::ScreenBuffer::kHeight;

// A rectangle of one value, left < right and top < bottom on screen: each row in whole registers
// of four pixels, the last one overlapping the one before (the value is the same), and rows
// narrower than four in two overlapping stores of two, or one.
inline void fill_sse2(std::uint8_t* screen, int left, int top, int right, int bottom,
                      std::uint32_t value) {
    const int width = right - left;
    std::uint8_t* p = screen + (top * kW + left) * 4;
    const __m128i v4 = _mm_set1_epi32(int(value));
    for (int y = top; y < bottom; ++y, p += kW * 4) {
        if (width >= 4) {
            int x = 0;
            for (; x + 4 < width; x += 4)
                _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x * 4), v4);
            _mm_storeu_si128(reinterpret_cast<__m128i*>(p + (width - 4) * 4), v4);
        } else if (width >= 2) {
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p), v4);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(p + (width - 2) * 4), v4);
        } else {
            std::memcpy(p, &value, 4);
        }
    }
}

inline __m128i load16(const std::uint8_t* p) {
    return _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
}
// Four bytes as four 32-bit lanes.
inline __m128i bytes4(const std::uint8_t* p) {
    std::int32_t word;
    std::memcpy(&word, p, 4);
    const __m128i zero = _mm_setzero_si128();
    return _mm_unpacklo_epi16(_mm_unpacklo_epi8(_mm_cvtsi32_si128(word), zero), zero);
}
inline __m128i min32(__m128i a, __m128i b) {
    const __m128i a_greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(a_greater, b), _mm_andnot_si128(a_greater, a));
}
inline __m128i max32(__m128i a, __m128i b) {
    const __m128i a_greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(a_greater, a), _mm_andnot_si128(a_greater, b));
}

}  // namespace

void cells_of_row_sse2(const std::uint8_t* h, const std::uint8_t* colour, const RowOfCells& row,
                       int eye, int cx, int cy, Columns band, RowCells& out) {
    constexpr int kRoom = 256 + 16;
    // The row's heights and the lowest of the nearer row's three around each column, padded,
    // as in the AVX2 path.
    alignas(16) std::uint8_t own[kRoom], lowest[kRoom];
    alignas(16) std::uint8_t nearer[kRoom + 16];
    const int base = row.r * 256;
    std::memcpy(own, h + base, 256);
    std::memset(own + 256, 0, kRoom - 256);
    if (base >= 257)
        std::memcpy(nearer, h + base - 257, 258);
    else
        for (int x = -1; x <= 256; ++x) nearer[x + 1] = h[(base - 256 + x) & 0xFFFF];
    for (int x = 0; x < 256; x += 16)
        _mm_store_si128(reinterpret_cast<__m128i*>(lowest + x),
                        _mm_min_epu8(_mm_min_epu8(load16(nearer + x), load16(nearer + x + 1)),
                                     load16(nearer + x + 2)));
    std::memset(lowest + 256, 0, kRoom - 256);

    const int cells = 2 * row.J + 1, first = 128 - row.J;
    out.cells = cells, out.J = row.J, out.w = row.w, out.z = row.z;
    for (std::uint32_t& word : out.shows) word = 0;
    out.colours = reinterpret_cast<const std::uint32_t*>(colour) + base + first;
    const __m128 zf = _mm_set1_ps(float(row.z)), znf = _mm_set1_ps(float(row.z_near));
    const __m128i eye4 = _mm_set1_epi32(eye), cy4 = _mm_set1_epi32(cy);
    const __m128i cx4 = _mm_set1_epi32(cx), w4 = _mm_set1_epi32(row.w);
    const __m128i lanes = _mm_setr_epi32(0, 1, 2, 3);
    const __m128i kh = _mm_set1_epi32(kH), kw = _mm_set1_epi32(band.x1);
    const __m128i zero = _mm_setzero_si128(), kx = _mm_set1_epi32(band.x0);
    const __m128i kh_last = _mm_set1_epi32(kH - 1), kw_last = _mm_set1_epi32(band.x1 - 1);
    const __m128i kx_next = _mm_set1_epi32(band.x0 + 1), last_cell = _mm_set1_epi32(cells - 1);
    int k_low, k_high;
    cells_reaching(cells, row.J, row.w, row.z, cx, band, k_low, k_high);
    for (int k = k_low; k < k_high; k += 4) {
        const __m128i top_num = _mm_slli_epi32(_mm_sub_epi32(eye4, bytes4(own + first + k)), 8);
        const __m128i bottom_num =
            _mm_slli_epi32(_mm_sub_epi32(eye4, bytes4(lowest + first + k)), 8);
        const __m128i y_top =
            _mm_add_epi32(cy4, _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(top_num), zf)));
        const __m128i y_bottom =
            _mm_add_epi32(cy4, _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(bottom_num), znf)));
        // q(j) = 4096 j / z truncated; negative j truncate towards zero alike.
        const __m128i j = _mm_add_epi32(lanes, _mm_set1_epi32(k - row.J));
        const __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_slli_epi32(j, 12)), zf));
        const __m128i left = _mm_sub_epi32(_mm_add_epi32(cx4, q), w4);
        const __m128i right = _mm_add_epi32(_mm_add_epi32(cx4, q), w4);
        const __m128i top = min32(y_top, y_bottom);
        const __m128i bottom = max32(y_top, y_bottom);
        // Shows: as in the AVX2 path.
        __m128i hidden = _mm_cmpeq_epi32(top, bottom);
        hidden = _mm_or_si128(hidden, _mm_cmpgt_epi32(top, kh_last));
        hidden = _mm_or_si128(hidden, _mm_cmpgt_epi32(zero, bottom));
        hidden = _mm_or_si128(hidden, _mm_cmpgt_epi32(left, kw_last));
        hidden = _mm_or_si128(hidden, _mm_cmpgt_epi32(kx_next, right));
        hidden = _mm_or_si128(hidden,
                              _mm_cmpgt_epi32(_mm_add_epi32(lanes, _mm_set1_epi32(k)), last_cell));
        out.shows[k / 32] |= std::uint32_t(~_mm_movemask_ps(_mm_castsi128_ps(hidden)) & 0xF)
                             << (k % 32);
        _mm_store_si128(reinterpret_cast<__m128i*>(out.lefts + k), max32(left, kx));
        _mm_store_si128(reinterpret_cast<__m128i*>(out.rights + k), min32(right, kw));
        _mm_store_si128(reinterpret_cast<__m128i*>(out.tops + k), max32(top, zero));
        _mm_store_si128(reinterpret_cast<__m128i*>(out.bottoms + k), min32(bottom, kh));
    }
}

void fill_cells_sse2(std::uint8_t* screen, const RowCells& c, int cx, Columns band) {
    // A lambda, not the function itself, so that the fill is inlined in the walk.
    fill_shown_cells(screen, c, cx, band,
                     [](std::uint8_t* s, int l, int t, int r, int b, std::uint32_t v) {
                         fill_sse2(s, l, t, r, b, v);
                     });
}

}  // namespace fx::simd

#endif
