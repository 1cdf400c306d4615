// Voxel landscape: terrain following, far-to-near rows of projected cells, clipped rectangle fills.
#include "fx/landscape.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/simd.h"

namespace fx {

namespace {

constexpr int kW = gfx::ScreenBuffer::kWidth;
constexpr int kH = gfx::ScreenBuffer::kHeight;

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

// One row of at most 255 cells (J <= 127, so that its columns 128 - J .. 128 + J need no wrap)
// eight cells a step: every cell's rectangle and whether it shows are worked out first, with the
// same divisions as the other path, then the cells that show are filled in their order.
struct RowOfCells {
    int z, z_near, w, J, r;
};

SUNRISE_TARGET_AVX2 inline __m256i load32(const std::uint8_t* p) {
    return _mm256_loadu_si256(reinterpret_cast<const __m256i*>(p));
}
// Eight bytes as eight 32-bit lanes.
SUNRISE_TARGET_AVX2 inline __m256i bytes(const std::uint8_t* p) {
    return _mm256_cvtepu8_epi32(_mm_loadl_epi64(reinterpret_cast<const __m128i*>(p)));
}

SUNRISE_TARGET_AVX2 void draw_row_avx2(std::uint8_t* screen, const std::uint8_t* h,
                                       const std::uint8_t* colour, const RowOfCells& row, int eye,
                                       int cx, int cy) {
    constexpr int kRoom = 256 + 16;
    // The row's heights and, per column, the lowest of the nearer row's three around it, as the
    // map lies in memory (a step past a row's end goes on in the next): padded so that whole
    // registers may be read past column 255.
    alignas(32) std::uint8_t own[kRoom], lowest[kRoom];
    alignas(32) std::uint8_t nearer[kRoom + 32];
    const int base = row.r * 256;
    std::memcpy(own, h + base, 256);
    std::memset(own + 256, 0, kRoom - 256);
    for (int x = -1; x <= 256; ++x) nearer[x + 1] = h[(base - 256 + x) & 0xFFFF];
    for (int x = 0; x < 256; x += 32)
        _mm256_store_si256(
            reinterpret_cast<__m256i*>(lowest + x),
            _mm256_min_epu8(_mm256_min_epu8(load32(nearer + x), load32(nearer + x + 1)),
                            load32(nearer + x + 2)));
    std::memset(lowest + 256, 0, kRoom - 256);

    const int cells = 2 * row.J + 1, first = 128 - row.J;
    alignas(32) int lefts[256], tops[256], rights[256], bottoms[256];
    std::uint32_t shows[8] = {};
    const __m256 zf = _mm256_set1_ps(float(row.z)), znf = _mm256_set1_ps(float(row.z_near));
    const __m256i eye8 = _mm256_set1_epi32(eye), cy8 = _mm256_set1_epi32(cy);
    const __m256i cx8 = _mm256_set1_epi32(cx), w8 = _mm256_set1_epi32(row.w);
    const __m256i lanes = _mm256_setr_epi32(0, 1, 2, 3, 4, 5, 6, 7);
    const __m256i kh = _mm256_set1_epi32(kH), kw = _mm256_set1_epi32(kW);
    const __m256i zero = _mm256_setzero_si256();
    for (int k = 0; k < cells; k += 8) {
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
        // Shows: some height, at least one column on screen (w >= 1, so left < right; a right
        // edge at 0 leaves none), and a cell of the row at all.
        __m256i hidden = _mm256_cmpeq_epi32(top, bottom);
        hidden = _mm256_or_si256(
            hidden, _mm256_cmpgt_epi32(top, _mm256_sub_epi32(kh, _mm256_set1_epi32(1))));
        hidden = _mm256_or_si256(hidden, _mm256_cmpgt_epi32(zero, bottom));
        hidden = _mm256_or_si256(
            hidden, _mm256_cmpgt_epi32(left, _mm256_sub_epi32(kw, _mm256_set1_epi32(1))));
        hidden = _mm256_or_si256(hidden, _mm256_cmpgt_epi32(_mm256_set1_epi32(1), right));
        hidden = _mm256_or_si256(hidden,
                                 _mm256_cmpgt_epi32(_mm256_add_epi32(lanes, _mm256_set1_epi32(k)),
                                                    _mm256_set1_epi32(cells - 1)));
        shows[k / 32] |= std::uint32_t(~_mm256_movemask_ps(_mm256_castsi256_ps(hidden)) & 0xFF)
                         << (k % 32);
        _mm256_store_si256(reinterpret_cast<__m256i*>(lefts + k), _mm256_max_epi32(left, zero));
        _mm256_store_si256(reinterpret_cast<__m256i*>(rights + k), _mm256_min_epi32(right, kw));
        _mm256_store_si256(reinterpret_cast<__m256i*>(tops + k), _mm256_max_epi32(top, zero));
        _mm256_store_si256(reinterpret_cast<__m256i*>(bottoms + k), _mm256_min_epi32(bottom, kh));
    }
    const std::uint32_t* colours = reinterpret_cast<const std::uint32_t*>(colour) + base + first;
    for (int word = 0; word * 32 < cells; ++word) {
        for (std::uint32_t bits = shows[word]; bits != 0; bits &= bits - 1) {
            const int k = word * 32 + __builtin_ctz(bits);
            fill_avx2(screen, lefts[k], tops[k], rights[k], bottoms[k], colours[k]);
        }
    }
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

void draw_landscape(base::simd::Level level, gfx::ScreenBuffer& destination,
                    const gfx::ByteMap& heights, const gfx::Texture& colours,
                    LandscapeParams& params, const gfx::Projection& projection) {
    [[maybe_unused]] const bool use_avx2 = level >= base::simd::Level::kAvx2;
    const int eye = follow_terrain(heights, params);
    const std::uint8_t* h = heights.bytes.data();
    const std::uint8_t* colour = colours.bytes.data();
    std::uint8_t* screen = destination.bytes.data();
    const int cx = projection.screen_centre_x, cy = projection.screen_centre_y;
    constexpr int kMaxLateral = 255;
    // Cell tables of one row, padded to whole groups of four.
    alignas(16) int tops[2 * kMaxLateral + 4] = {}, bottoms[2 * kMaxLateral + 4] = {};
    int q[kMaxLateral + 1];
    for (int d = params.depth_rows; d >= 1; --d) {
        Row row;
        if (!row_at(d, projection, row)) continue;
        const int z = row.depth.z, z_near = row.depth.z_near, w = row.depth.half_width;
        const int J = row.lateral;
        const int r = (params.position + d) & 0xFF;
        // The fast path needs positive depths (so every cell has w >= 1) and at most 511 cells.
        if (z <= 0 || z_near <= 0 || J > kMaxLateral) {
            for (int j = -J; j <= J; ++j) {
                const int i = r * 256 + ((128 + j) & 0xFF);
                project_voxel_cell(destination, projection, row.depth, j, eye, h[i],
                                   lower_bound_height(h, i), load_pixel(colour + i * 4));
            }
            continue;
        }
#if SUNRISE_SIMD_AVX2
        if (use_avx2 && J <= 127) {
            draw_row_avx2(screen, h, colour, {z, z_near, w, J, r}, eye, cx, cy);
            continue;
        }
#endif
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
            _mm_store_si128(
                b, _mm_add_epi32(centre, _mm_cvttps_epi32(
                                             _mm_div_ps(_mm_cvtepi32_ps(_mm_load_si128(b)), znf))));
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
            if (left >= kW || right < 0) continue;
            left = std::max(left, 0), right = std::min(right, kW);
            top = std::max(top, 0), bottom = std::min(bottom, kH);
            const int i = r * 256 + ((128 + j) & 0xFF);
            if (left < right)
                fill_fast(screen, left, top, right, bottom, load_pixel(colour + i * 4));
        }
    }
}

}  // namespace

void draw_voxel_landscape(gfx::ScreenBuffer& destination, const gfx::ByteMap& heights,
                          const gfx::Texture& colours, LandscapeParams& params,
                          const gfx::Projection& projection) {
    draw_landscape(base::simd::best_level(), destination, heights, colours, params, projection);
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
