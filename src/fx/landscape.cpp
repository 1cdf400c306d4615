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

void draw_voxel_landscape(gfx::ScreenBuffer& destination, const gfx::ByteMap& heights,
                          const gfx::Texture& colours, LandscapeParams& params,
                          const gfx::Projection& projection) {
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
