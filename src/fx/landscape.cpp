// Voxel landscape: terrain following, far-to-near rows of projected cells, clipped rectangle fills.
#include "fx/landscape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/simd.h"
#include "gfx/strips.h"

namespace fx {

namespace {

constexpr int kW = gfx::ScreenBuffer::kWidth;
constexpr int kH = gfx::ScreenBuffer::kHeight;

// The screen columns [x0, x1) a call draws; bands that cover the screen between them draw the
// pixels of one call, as each keeps the cells' order.
struct Columns {
    int x0 = 0, x1 = kW;
};

// Clips the rectangle between two corners to the screen; false when nothing is left.
bool clip(int x0, int y0, int x1, int y1, int& left, int& top, int& right, int& bottom) {
    left = std::min(x0, x1), right = std::max(x0, x1);
    top = std::min(y0, y1), bottom = std::max(y0, y1);
    if (left == right || top == bottom) return false;
    if (top >= kH || left >= kW || right < 0 || bottom < 0) return false;
    right = std::min(right, kW);
    bottom = std::min(bottom, kH);
    left = std::max(left, 0);
    top = std::max(top, 0);
    return left < right && top < bottom;
}

struct Row {
    VoxelRow depth;
    int lateral;  // J: cells run from -J to +J
};

// The row's depths, or false for a row at the eye's own depth, which cannot be projected (only
// possible when the eye is moved to z >= 0).
bool row_at(int d, const gfx::Projection& projection, Row& row) {
    const int z = 16 * d - projection.eye_z;
    const int z_near = 16 * (d - 1) - projection.eye_z;
    if (z == 0 || z_near == 0) return false;
    // Round to nearest, ties to even, in the default rounding mode.
    const int w = int(std::nearbyint(2048.0 / z)) + 1;
    row = {{z, z_near, w}, ((5 * z) >> 7) + 1};
    return true;
}

// Terrain following: the ground height under the camera (row `position`, column 128) is added
// in a 16-bit word and left in the block.
int follow_terrain(const gfx::ByteMap& heights, LandscapeParams& params) {
    const int ground = heights.bytes[(params.position & 0xFF) * 256 + 128];
    params.camera_height = std::int16_t(params.camera_height + ground);
    return params.camera_height;
}

using gfx::load_pixel;

// The lowest of the three cells of the nearer row around cell i, as the map lies in memory: a
// step past a row's end continues on the neighbouring row.
int lower_bound_height(const std::uint8_t* h, int i) {
    return std::min({h[(i - 257) & 0xFFFF], h[(i - 256) & 0xFFFF], h[(i - 255) & 0xFFFF]});
}

void fill_fast(std::uint8_t* screen, int left, int top, int right, int bottom,
               std::uint32_t value) {
#if SUNRISE_SIMD_SSE2
    const __m128i v4 = _mm_set1_epi32(int(value));
#endif
    const int width = right - left;
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* p = screen + (y * kW + left) * 4;
        int x = 0;
#if SUNRISE_SIMD_SSE2
        for (; x + 4 <= width; x += 4) _mm_storeu_si128(reinterpret_cast<__m128i*>(p + x * 4), v4);
#endif
        for (; x < width; ++x) std::memcpy(p + x * 4, &value, 4);
    }
}

// One row of at most 255 cells (J <= 127, so that its columns 128 - J .. 128 + J need no wrap)
// eight (AVX2) or four (SSE2) cells a step: every cell's rectangle and whether it shows are worked
// out first, with the same divisions as the other path, then the cells that show are filled in
// their order.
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

// The cells k_low .. k_high - 1 that can reach the band: q(j) lies within 1 of 4096 j / z, so j
// from (x0 - cx - w) z / 4096 - 2 to (x1 - cx + w) z / 4096 + 2 holds every one.
void cells_reaching(int cells, int J, int w, int z, int cx, Columns band, int& k_low, int& k_high) {
    const int j_low = int(std::floor(double(band.x0 - cx - w) * z / 4096)) - 2;
    const int j_high = int(std::ceil(double(band.x1 - cx + w) * z / 4096)) + 2;
    k_low = std::max(0, j_low + J) & ~7;
    k_high = std::min(cells, j_high + J + 1);
}

#if SUNRISE_SIMD_SSE2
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
// The signed 32-bit lanes' minimum and maximum (SSE2 has no instruction for them).
inline __m128i min32(__m128i a, __m128i b) {
    const __m128i a_greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(a_greater, b), _mm_andnot_si128(a_greater, a));
}
inline __m128i max32(__m128i a, __m128i b) {
    const __m128i a_greater = _mm_cmpgt_epi32(a, b);
    return _mm_or_si128(_mm_and_si128(a_greater, a), _mm_andnot_si128(a_greater, b));
}

// cells_of_row_avx2 four cells a step.
void cells_of_row_sse2(const std::uint8_t* h, const std::uint8_t* colour, const RowOfCells& row,
                       int eye, int cx, int cy, Columns band, RowCells& out) {
    constexpr int kRoom = 256 + 16;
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
        const __m128i j = _mm_add_epi32(lanes, _mm_set1_epi32(k - row.J));
        const __m128i q = _mm_cvttps_epi32(_mm_div_ps(_mm_cvtepi32_ps(_mm_slli_epi32(j, 12)), zf));
        const __m128i left = _mm_sub_epi32(_mm_add_epi32(cx4, q), w4);
        const __m128i right = _mm_add_epi32(_mm_add_epi32(cx4, q), w4);
        const __m128i top = min32(y_top, y_bottom);
        const __m128i bottom = max32(y_top, y_bottom);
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
#endif

// The cells that show, in their order, cut to the band's columns (already inside when the cells
// were worked out for this band or a wider one), each filled by `fill`. Always inlined, so that
// in the AVX2 caller the AVX2 fill is inlined too.
template <auto fill>
[[gnu::always_inline]] inline void fill_cells(std::uint8_t* screen, const RowCells& c, int cx,
                                              Columns band) {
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

#if SUNRISE_SIMD_AVX2
// A rectangle of one value, left < right and top < bottom on screen: each row in whole registers
// of eight pixels, the last one overlapping the one before (the value is the same), and rows
// narrower than eight in two overlapping stores of four, two or one.
SUNRISE_TARGET_AVX2 inline void fill_avx2(std::uint8_t* screen, int left, int top, int right,
                                          int bottom, std::uint32_t value) {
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

SUNRISE_TARGET_AVX2 inline __m256i load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// Eight bytes as eight 32-bit lanes.
SUNRISE_TARGET_AVX2 inline __m256i bytes(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

SUNRISE_TARGET_AVX2 void cells_of_row_avx2(const std::uint8_t* h, const std::uint8_t* colour,
                                           const RowOfCells& row, int eye, int cx, int cy,
                                           Columns band, RowCells& out) {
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

SUNRISE_TARGET_AVX2 void fill_cells_avx2(std::uint8_t* screen, const RowCells& c, int cx,
                                         Columns band) {
    fill_cells<fill_avx2>(screen, c, cx, band);
}

#endif

}  // namespace

void fill_rect_clipped(gfx::ScreenBuffer& destination, int x0, int y0, int x1, int y1,
                       std::uint32_t value) {
    int left, top, right, bottom;
    if (clip(x0, y0, x1, y1, left, top, right, bottom))
        fill_fast(destination.bytes.data(), left, top, right, bottom, value);
}

void project_voxel_cell(gfx::ScreenBuffer& destination, const gfx::Projection& projection,
                        const VoxelRow& row, int j, int eye_height, int top, int bottom,
                        std::uint32_t value) {
    // Divisions truncate towards zero, as C++'s do.
    const int q = 4096 * j / row.z;
    const int x_left = projection.screen_centre_x + q - row.half_width;
    const int x_right = projection.screen_centre_x + q + row.half_width;
    const int y_top = projection.screen_centre_y + 256 * (eye_height - top) / row.z;
    const int y_bottom = projection.screen_centre_y + 256 * (eye_height - bottom) / row.z_near;
    fill_rect_clipped(destination, x_left, y_top, x_right, y_bottom, value);
}

namespace {

// project_voxel_cell, drawing only the band's columns.
void project_cell_in(gfx::ScreenBuffer& destination, const gfx::Projection& projection,
                     const VoxelRow& row, int j, int eye_height, int top, int bottom,
                     std::uint32_t value, Columns band) {
    const int q = 4096 * j / row.z;
    const int x_left = projection.screen_centre_x + q - row.half_width;
    const int x_right = projection.screen_centre_x + q + row.half_width;
    const int y_top = projection.screen_centre_y + 256 * (eye_height - top) / row.z;
    const int y_bottom = projection.screen_centre_y + 256 * (eye_height - bottom) / row.z_near;
    int left, top_row, right, bottom_row;
    if (!clip(x_left, y_top, x_right, y_bottom, left, top_row, right, bottom_row)) return;
    left = std::max(left, band.x0), right = std::min(right, band.x1);
    if (left < right) fill_fast(destination.bytes.data(), left, top_row, right, bottom_row, value);
}

// What the rows of one call share.
struct Frame {
    base::simd::Level level;
    gfx::ScreenBuffer& destination;
    const std::uint8_t* h;
    const std::uint8_t* colour;
    const gfx::Projection& projection;
    int eye, position;
};

// Whether map row d ahead takes the vector row path (RowCells).
[[maybe_unused]] bool in_cells(const Frame& f, const Row& row) {
#if SUNRISE_SIMD_SSE2
    return f.level >= base::simd::Level::kSse2 && row.depth.z > 0 && row.depth.z_near > 0 &&
           row.lateral <= 127;
#else
    (void)f, (void)row;
    return false;
#endif
}

#if SUNRISE_SIMD_SSE2
// The row path's two halves at the frame's level.
void cells_of_row(const Frame& f, const RowOfCells& row, Columns band, RowCells& out) {
    const int cx = f.projection.screen_centre_x, cy = f.projection.screen_centre_y;
#if SUNRISE_SIMD_AVX2
    if (f.level >= base::simd::Level::kAvx2)
        return cells_of_row_avx2(f.h, f.colour, row, f.eye, cx, cy, band, out);
#endif
    cells_of_row_sse2(f.h, f.colour, row, f.eye, cx, cy, band, out);
}

void fill_row_cells(const Frame& f, const RowCells& cells, Columns band) {
    std::uint8_t* screen = f.destination.bytes.data();
    const int cx = f.projection.screen_centre_x;
#if SUNRISE_SIMD_AVX2
    if (f.level >= base::simd::Level::kAvx2) return fill_cells_avx2(screen, cells, cx, band);
#endif
    fill_cells<fill_sse2>(screen, cells, cx, band);
}
#endif

// One row's cells in the band's columns: the vector row path or, for rows it does not take, the
// loop below or the cell-by-cell one.
void draw_row(const Frame& f, const Row& row, int d, Columns band) {
    const std::uint8_t* h = f.h;
    const std::uint8_t* colour = f.colour;
    std::uint8_t* screen = f.destination.bytes.data();
    const gfx::Projection& projection = f.projection;
    const int eye = f.eye;
    const int cx = projection.screen_centre_x, cy = projection.screen_centre_y;
    constexpr int kMaxLateral = 255;
    const int z = row.depth.z, z_near = row.depth.z_near, w = row.depth.half_width;
    const int J = row.lateral;
    const int r = (f.position + d) & 0xFF;
    // The fast paths need positive depths (so every cell has w >= 1) and at most 511 cells.
    if (z <= 0 || z_near <= 0 || J > kMaxLateral) {
        for (int j = -J; j <= J; ++j) {
            const int i = r * 256 + ((128 + j) & 0xFF);
            project_cell_in(f.destination, projection, row.depth, j, eye, h[i],
                            lower_bound_height(h, i), load_pixel(colour + i * 4), band);
        }
        return;
    }
#if SUNRISE_SIMD_SSE2
    if (in_cells(f, row)) {
        RowCells cells;
        cells_of_row(f, {z, z_near, w, J, r}, band, cells);
        fill_row_cells(f, cells, band);
        return;
    }
#endif
    // Cell tables of the row, padded to whole groups of four.
    alignas(16) int tops[2 * kMaxLateral + 4] = {}, bottoms[2 * kMaxLateral + 4] = {};
    int q[kMaxLateral + 1];
    // The row's vertical numerators first, then all their divisions four at a time, then
    // the fills. Single-precision division truncated gives exactly the integer quotient:
    // every numerator here is below 2^24 in size (256 * (16-bit eye - byte), 4096 * J), so
    // it converts exactly, and the rounding error of the quotient stays below 1 / z, the
    // least distance of an inexact quotient from an integer.
    const int cells = 2 * J + 1;
    for (int k = 0; k < cells; ++k) {
        const int i = r * 256 + ((128 - J + k) & 0xFF);
        tops[k] = 256 * (eye - h[i]);
        bottoms[k] = 256 * (eye - lower_bound_height(h, i));
    }
#if SUNRISE_SIMD_SSE2
    const __m128 zf = _mm_set1_ps(float(z)), znf = _mm_set1_ps(float(z_near));
    const __m128i centre = _mm_set1_epi32(cy);
    for (int k = 0; k < cells; k += 4) {
        auto* t = reinterpret_cast<__m128i*>(tops + k);
        auto* b = reinterpret_cast<__m128i*>(bottoms + k);
        _mm_store_si128(t, _mm_add_epi32(centre, _mm_cvttps_epi32(_mm_div_ps(
                                                     _mm_cvtepi32_ps(_mm_load_si128(t)), zf))));
        _mm_store_si128(b, _mm_add_epi32(centre, _mm_cvttps_epi32(_mm_div_ps(
                                                     _mm_cvtepi32_ps(_mm_load_si128(b)), znf))));
    }
#else
    for (int k = 0; k < cells; ++k) {
        tops[k] = cy + int(float(tops[k]) / float(z));
        bottoms[k] = cy + int(float(bottoms[k]) / float(z_near));
    }
#endif
    // q(-j) = -q(j) under truncation, so one half of the row's columns is enough.
    for (int j = 0; j <= J; ++j) q[j] = int(float(4096 * j) / float(z));
    // The same clip as fill_rect_clipped, ordered so that the many cells without height
    // (or under the screen) are dropped before their columns are looked at; w >= 1 here, so
    // a cell's left edge is always left of its right edge.
    for (int k = 0; k < cells; ++k) {
        int top = std::min(tops[k], bottoms[k]), bottom = std::max(tops[k], bottoms[k]);
        if (top == bottom || top >= kH || bottom < 0) continue;
        const int j = k - J;
        const int qj = j < 0 ? -q[-j] : q[j];
        int left = cx + qj - w, right = cx + qj + w;
        if (left >= band.x1 || right < band.x0) continue;
        left = std::max(left, band.x0), right = std::min(right, band.x1);
        top = std::max(top, 0), bottom = std::min(bottom, kH);
        const int i = r * 256 + ((128 + j) & 0xFF);
        if (left < right) fill_fast(screen, left, top, right, bottom, load_pixel(colour + i * 4));
    }
}

void draw_landscape(base::simd::Level level, gfx::ScreenBuffer& destination,
                    const gfx::ByteMap& heights, const gfx::Texture& colours,
                    LandscapeParams& params, const gfx::Projection& projection,
                    const gfx::Strips& strips = gfx::Strips::serial()) {
    const int eye = follow_terrain(heights, params);
    const Frame f{level,      destination, heights.bytes.data(), colours.bytes.data(),
                  projection, eye,         params.position};
    if (strips.threads() == 1) {
        for (int d = params.depth_rows; d >= 1; --d) {
            Row row;
            if (row_at(d, projection, row)) draw_row(f, row, d, {});
        }
        return;
    }
#if SUNRISE_SIMD_SSE2
    // On several threads: first the cells of every row, rows side by side; then bands of columns
    // side by side, each drawing every row's cells in their order, cut to its columns. Rows the
    // cells do not hold are drawn band by band as they come.
    struct Ahead {
        int d;
        Row row;
        int cells;  // index into the row cells, or -1
    };
    // Kept from call to call; the workers reach them through these references (a thread_local
    // named inside the jobs would be each worker's own).
    thread_local std::vector<Ahead> kept_rows;
    thread_local std::vector<RowCells> kept_cells;
    std::vector<Ahead>& rows = kept_rows;
    std::vector<RowCells>& cells = kept_cells;
    rows.clear();
    int held = 0;
    for (int d = params.depth_rows; d >= 1; --d) {
        Row row;
        if (!row_at(d, projection, row)) continue;
        rows.push_back({d, row, in_cells(f, row) ? held++ : -1});
    }
    if (cells.size() < std::size_t(held)) cells.resize(std::size_t(held));
    const int threads = strips.threads();
    strips.run(threads, [&](int k) {
        const gfx::Share part = gfx::share(int(rows.size()), threads, k);
        for (int n = part.begin; n < part.end; ++n) {
            const Ahead& a = rows[std::size_t(n)];
            if (a.cells < 0) continue;
            cells_of_row(f,
                         {a.row.depth.z, a.row.depth.z_near, a.row.depth.half_width, a.row.lateral,
                          (f.position + a.d) & 0xFF},
                         {}, cells[std::size_t(a.cells)]);
        }
    });
    strips.run(threads, [&](int k) {
        const gfx::Share part = gfx::share(kW, threads, k);
        const Columns band{part.begin, part.end};
        for (const Ahead& a : rows) {
            if (a.cells >= 0)
                fill_row_cells(f, cells[std::size_t(a.cells)], band);
            else
                draw_row(f, a.row, a.d, band);
        }
    });
#else
    // Bands of columns side by side, each drawing every row cut to its columns.
    strips.run(strips.threads(), [&](int k) {
        const gfx::Share part = gfx::share(kW, strips.threads(), k);
        for (int d = params.depth_rows; d >= 1; --d) {
            Row row;
            if (row_at(d, projection, row)) draw_row(f, row, d, {part.begin, part.end});
        }
    });
#endif
}

}  // namespace

void draw_voxel_landscape(gfx::ScreenBuffer& destination, const gfx::ByteMap& heights,
                          const gfx::Texture& colours, LandscapeParams& params,
                          const gfx::Projection& projection) {
    draw_landscape(base::simd::best_level(), destination, heights, colours, params, projection);
}

void draw_voxel_landscape(gfx::ScreenBuffer& destination, const gfx::ByteMap& heights,
                          const gfx::Texture& colours, LandscapeParams& params,
                          const gfx::Projection& projection, const gfx::Strips& strips) {
    draw_landscape(base::simd::best_level(), destination, heights, colours, params, projection,
                   strips);
}

namespace detail {
void draw_voxel_landscape(base::simd::Level level, gfx::ScreenBuffer& destination,
                          const gfx::ByteMap& heights, const gfx::Texture& colours,
                          LandscapeParams& params, const gfx::Projection& projection) {
    draw_landscape(std::min(level, base::simd::best_level()), destination, heights, colours, params,
                   projection);
}
}  // namespace detail

namespace reference {

namespace {
void fill_plain(gfx::ScreenBuffer& destination, int x0, int y0, int x1, int y1,
                std::uint32_t value) {
    int left, top, right, bottom;
    if (!clip(x0, y0, x1, y1, left, top, right, bottom)) return;
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            for (int c = 0; c < 4; ++c) destination.at(x, y)[c] = std::uint8_t(value >> (8 * c));
}
}  // namespace

void draw_voxel_landscape(gfx::ScreenBuffer& destination, const gfx::ByteMap& heights,
                          const gfx::Texture& colours, LandscapeParams& params,
                          const gfx::Projection& projection) {
    const int eye = follow_terrain(heights, params);
    const std::uint8_t* h = heights.bytes.data();
    for (int d = params.depth_rows; d >= 1; --d) {
        Row row;
        if (!row_at(d, projection, row)) continue;
        const int r = (params.position + d) & 0xFF;
        for (int j = -row.lateral; j <= row.lateral; ++j) {
            const int i = r * 256 + ((128 + j) & 0xFF);
            const int top = h[i];
            const int bottom = lower_bound_height(h, i);
            const std::uint32_t value = load_pixel(colours.bytes.data() + i * 4);
            const int q = 4096 * j / row.depth.z;
            const int x_left = projection.screen_centre_x + q - row.depth.half_width;
            const int x_right = projection.screen_centre_x + q + row.depth.half_width;
            const int y_top = projection.screen_centre_y + 256 * (eye - top) / row.depth.z;
            const int y_bottom =
                projection.screen_centre_y + 256 * (eye - bottom) / row.depth.z_near;
            fill_plain(destination, x_left, y_top, x_right, y_bottom, value);
        }
    }
}

}  // namespace reference

}  // namespace fx
