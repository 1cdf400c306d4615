// Voxel landscape: terrain following, far-to-near rows of projected cells, clipped rectangle fills.
#include "fx/landscape.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/simd.h"
#include "fx/simd/landscape.h"
#include "gfx/strips.h"

namespace fx {

namespace {

constexpr int kW = gfx::ScreenBuffer::kWidth;
constexpr int kH = gfx::ScreenBuffer::kHeight;

using simd::Columns;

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
    const int width = right - left;
    for (int y = top; y < bottom; ++y) {
        std::uint8_t* p = screen + (y * kW + left) * 4;
        for (int x = simd::fill_row_head(p, width, value); x < width; ++x)
            std::memcpy(p + x * 4, &value, 4);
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

// The row paths (RowCells) are compiled where SSE2 is.
constexpr bool kCellsCompiled = SUNRISE_SIMD_SSE2;

// Whether map row d ahead takes a row path.
bool in_cells(const Frame& f, const Row& row) {
    return kCellsCompiled && f.level >= base::simd::Level::kSse2 && row.depth.z > 0 &&
           row.depth.z_near > 0 && row.lateral <= 127;
}

// The row path's two halves at the frame's level.
void cells_of_row(const Frame& f, const simd::RowOfCells& row, Columns band, simd::RowCells& out) {
    const int cx = f.projection.screen_centre_x, cy = f.projection.screen_centre_y;
#if SUNRISE_SIMD_AVX2
    if (f.level >= base::simd::Level::kAvx2)
        return simd::cells_of_row_avx2(f.h, f.colour, row, f.eye, cx, cy, band, out);
#endif
#if SUNRISE_SIMD_SSE2
    simd::cells_of_row_sse2(f.h, f.colour, row, f.eye, cx, cy, band, out);
#else
    (void)row, (void)band, (void)out, (void)cx, (void)cy;
#endif
}

void fill_row_cells(const Frame& f, const simd::RowCells& cells, Columns band) {
    std::uint8_t* screen = f.destination.bytes.data();
    const int cx = f.projection.screen_centre_x;
#if SUNRISE_SIMD_AVX2
    if (f.level >= base::simd::Level::kAvx2) return simd::fill_cells_avx2(screen, cells, cx, band);
#endif
#if SUNRISE_SIMD_SSE2
    simd::fill_cells_sse2(screen, cells, cx, band);
#else
    (void)screen, (void)cells, (void)cx, (void)band;
#endif
}

// One row's cells in the band's columns: a row path or, for rows it does not take, the loop below
// or the cell-by-cell one.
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
    if (in_cells(f, row)) {
        simd::RowCells cells;
        cells_of_row(f, {z, z_near, w, J, r}, band, cells);
        fill_row_cells(f, cells, band);
        return;
    }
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
    for (int k = simd::divide_cells_head(tops, bottoms, cells, z, z_near, cy); k < cells; ++k) {
        tops[k] = cy + int(float(tops[k]) / float(z));
        bottoms[k] = cy + int(float(bottoms[k]) / float(z_near));
    }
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
    if constexpr (kCellsCompiled) {
        // On several threads: first the cells of every row, rows side by side; then bands of
        // columns side by side, each drawing every row's cells in their order, cut to its columns.
        // Rows the cells do not hold are drawn band by band as they come.
        struct Ahead {
            int d;
            Row row;
            int cells;  // index into the row cells, or -1
        };
        // Kept from call to call; the workers reach them through these references (a thread_local
        // named inside the jobs would be each worker's own).
        thread_local std::vector<Ahead> kept_rows;
        thread_local std::vector<simd::RowCells> kept_cells;
        std::vector<Ahead>& rows = kept_rows;
        std::vector<simd::RowCells>& cells = kept_cells;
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
                             {a.row.depth.z, a.row.depth.z_near, a.row.depth.half_width,
                              a.row.lateral, (f.position + a.d) & 0xFF},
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
    } else {
        // Bands of columns side by side, each drawing every row cut to its columns.
        strips.run(strips.threads(), [&](int k) {
            const gfx::Share part = gfx::share(kW, strips.threads(), k);
            for (int d = params.depth_rows; d >= 1; --d) {
                Row row;
                if (row_at(d, projection, row)) draw_row(f, row, d, {part.begin, part.end});
            }
        });
    }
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
