// The voxel landscape: terrain following, flat ground, row widths, clipping of cells, and equality
// with the reference.
#include "fx/landscape.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <optional>
#include <random>

#include "buffers.h"

namespace {

using fx::LandscapeParams;
using gfx::ByteMap;
using gfx::ScreenBuffer;
using gfx::Texture;

// Cell (row, column) is coloured blue = column, green = row, red 0x10, fourth byte 0x42, so a
// screen pixel tells which cell painted it; the screen starts as 0xEE bytes.
std::unique_ptr<Texture> cell_colours() {
    return testing_support::coordinate_texture(0x10, 0x42);
}

std::unique_ptr<ScreenBuffer> blank_screen() {
    return testing_support::filled<ScreenBuffer>(0xEE);
}

std::unique_ptr<ByteMap> flat_map(std::uint8_t height) {
    return testing_support::filled<ByteMap>(height);
}

// This looks at the red byte alone, so it works only with a background whose red is not 0x10 and
// with colours whose red is 0x10, as the helpers above and the fill colours below provide.
bool painted(const ScreenBuffer& s, int x, int y) {
    return s.at(x, y)[2] == 0x10;
}

// The smallest box around the painted pixels (inclusive), if any; `count` gets their number.
struct Box {
    int left, right, top, bottom;
};
// The count is added to, not reset, so the caller must set it to 0 first. An untouched screen
// gives no box.
std::optional<Box> painted_box(const ScreenBuffer& s, int* count = nullptr) {
    std::optional<Box> box;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (!painted(s, x, y)) continue;
            if (count) ++*count;
            if (!box) box = Box{x, x, y, y};
            box->left = std::min(box->left, x), box->right = std::max(box->right, x);
            box->top = std::min(box->top, y), box->bottom = std::max(box->bottom, y);
        }
    return box;
}

struct Cell {
    int column, row;
};
// The result means something only at a painted pixel; elsewhere it reads the 0xEE background as a
// cell.
Cell cell_at(const ScreenBuffer& s, int x, int y) {
    return {s.at(x, y)[0], s.at(x, y)[1]};
}

TEST(VoxelLandscape, FlatGroundFillsRows117To199) {
    auto heights = flat_map(50);
    auto colours = cell_colours();
    auto screen = blank_screen();
    // The 160 is a height above the ground on the way in. Drawing adds the ground height under the
    // camera and stores the sum back, so these parameters can't be reused for an identical second
    // call.
    LandscapeParams p{40, 160, 128};
    fx::draw_voxel_landscape(*screen, *heights, *colours, p, gfx::Projection{});
    EXPECT_EQ(p.camera_height, 210);  // terrain-followed: 160 + the ground's 50
    // A pixel counts as wrong in both directions: painted above row 117, or left blank from there
    // down.
    int wrong = 0;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) wrong += painted(*screen, x, y) != (y >= 117);
    EXPECT_EQ(wrong, 0);
    // The colour map's fourth byte arrives unchanged.
    EXPECT_EQ(screen->at(7, 150)[3], 0x42);
    // Row 117 is the top of the cells 127 rows ahead (those 128 ahead have no height there); the
    // bottom row is first reached ten rows ahead of the camera.
    struct Case {
        int x, y;
        Cell cell;
    };
    // The expected map rows count from the camera's row 40. Ten rows ahead z is 256 + 10 * 16 =
    // 416, so the cell's top is 100 + 160 * 256 / 416 = 198 and it covers row 199; at nine rows z
    // is 400 and the top, 202, is below the screen.
    for (auto [x, y, cell] : {Case{158, 117, {128, 40 + 127}}, {160, 199, {128, 40 + 10}}}) {
        EXPECT_EQ(cell_at(*screen, x, y).column, cell.column) << x << "," << y;
        EXPECT_EQ(cell_at(*screen, x, y).row, cell.row) << x << "," << y;
    }
}

TEST(VoxelLandscape, NoDepthRowsDrawNothing) {
    // A row count of 0 is not taken as 65536 rows: nothing is drawn, the camera still follows.
    auto heights = flat_map(50);
    auto colours = cell_colours();
    auto screen = blank_screen();
    LandscapeParams p{40, 160, 0};
    fx::draw_voxel_landscape(*screen, *heights, *colours, p, gfx::Projection{});
    EXPECT_EQ(p.camera_height, 210);
    EXPECT_EQ(screen->bytes, blank_screen()->bytes);
}

TEST(VoxelLandscape, NearestRowWidths) {
    // One row ahead (z 272, z_near 256): cells 9 pixels to each side of their centre, j = -11..11.
    // Eye height 20 over flat ground 0 puts the row's cells on screen rows 118 and 119.
    auto heights = flat_map(0);
    auto colours = cell_colours();
    auto screen = blank_screen();
    // With eye height 20 the top is 100 + 20 * 256 / 272 = 118 and the bottom 100 + 20 * 256 / 256
    // = 120, which is itself not painted.
    LandscapeParams p{0, 20, 1};
    fx::draw_voxel_landscape(*screen, *heights, *colours, p, gfx::Projection{});
    struct Case {
        const char* what;
        int x, column;
    };
    // Map column 128 lies straight ahead, so cell j shows column 128 + j.
    const Case cases[] = {
        {"centre cell starts 9 left of 160", 151, 128},
        {"its left neighbour", 150, 127},
        {"j = 11 reaches column 319", 319, 139},
        {"j = -11 reaches column 0", 0, 117},
    };
    for (const auto& c : cases) {
        ASSERT_TRUE(painted(*screen, c.x, 118)) << c.what;
        EXPECT_EQ(cell_at(*screen, c.x, 118).column, c.column) << c.what;
        EXPECT_EQ(cell_at(*screen, c.x, 118).row, 1) << c.what;
    }
    for (int y : {117, 120}) EXPECT_FALSE(painted(*screen, 160, y)) << y;
    EXPECT_TRUE(painted(*screen, 160, 119));
}

TEST(VoxelLandscape, ProjectedCells) {
    // Cells of the farthest row (z 2304, half-width 2) and the nearest (z 272, half-width 9).
    struct Case {
        const char* what;
        fx::VoxelRow row;
        // The eye and both bounds are heights: top is projected at the row's far z, bottom at its
        // nearer z.
        int j, eye, top, bottom;
        std::optional<Box> box;
    };
    // Quotients are cut toward zero. For the cell above the camera, (20 - 100) * 256 / 272 = -75.3
    // becomes -75, so its top is row 25. Where the near bound is higher, the edges come out as 118
    // and 90 and are swapped, which paints rows 90 to 117. On flat far ground both edges fall on
    // row 112 and nothing is left.
    const Case cases[] = {
        {"farthest row, j = 91, clipped right",
         {2304, 2288, 2},
         91,
         160,
         10,
         0,
         Box{319, 319, 116, 116}},
        {"farthest row, j = -91, clipped left",
         {2304, 2288, 2},
         -91,
         160,
         10,
         0,
         Box{0, 0, 116, 116}},
        {"farthest row, flat: no height", {2304, 2288, 2}, 0, 160, 50, 50, std::nullopt},
        {"cell above the camera reaches over the horizon",
         {272, 256, 9},
         0,
         20,
         100,
         0,
         Box{151, 168, 25, 119}},
        {"cell lower than its nearer neighbours",
         {272, 256, 9},
         0,
         20,
         0,
         30,
         Box{151, 168, 90, 117}},
        {"nearest row under the screen", {272, 256, 9}, 0, 160, 0, 0, std::nullopt},
    };
    for (const auto& c : cases) {
        auto screen = blank_screen();
        // The colour has 0x10 as its red byte, which is what painted() looks for.
        fx::project_voxel_cell(*screen, gfx::Projection{}, c.row, c.j, c.eye, c.top, c.bottom,
                               0x00100000);
        const std::optional<Box> box = painted_box(*screen);
        ASSERT_EQ(box.has_value(), c.box.has_value()) << c.what;
        // The assertion above makes both boxes present or both absent, so past this line either
        // can be read.
        if (!box) continue;
        EXPECT_EQ(box->left, c.box->left) << c.what;
        EXPECT_EQ(box->right, c.box->right) << c.what;
        EXPECT_EQ(box->top, c.box->top) << c.what;
        EXPECT_EQ(box->bottom, c.box->bottom) << c.what;
    }
}

TEST(VoxelLandscape, FillRectClipped) {
    struct Case {
        const char* what;
        // The second corner is exclusive while Box is inclusive: x from 10 to 15 paints columns 10
        // to 14.
        int x0, y0, x1, y1;
        std::optional<Box> box;
    };
    const Case cases[] = {
        {"inside", 10, 20, 15, 23, Box{10, 14, 20, 22}},
        {"corners in either order", 15, 23, 10, 20, Box{10, 14, 20, 22}},
        {"no width", 10, 20, 10, 30, std::nullopt},
        {"no height", 10, 20, 30, 20, std::nullopt},
        {"clamped to the screen's right and bottom", 300, 190, 400, 260, Box{300, 319, 190, 199}},
        {"raised at the left and top", -20, -20, 5, 3, Box{0, 4, 0, 2}},
        {"top at 200", 0, 200, 10, 210, std::nullopt},
        {"left at 320", 320, 0, 330, 10, std::nullopt},
        {"right below 0", -10, 0, -1, 10, std::nullopt},
        {"bottom below 0", 0, -10, 10, -1, std::nullopt},
        {"raised to nothing", -10, 5, 0, 10, std::nullopt},
    };
    for (const auto& c : cases) {
        auto screen = blank_screen();
        fx::fill_rect_clipped(*screen, c.x0, c.y0, c.x1, c.y1, 0x42100000);
        // Set anew for each case because painted_box() adds to it.
        int count = 0;
        const std::optional<Box> box = painted_box(*screen, &count);
        ASSERT_EQ(box.has_value(), c.box.has_value()) << c.what;
        if (!box) continue;
        EXPECT_EQ(box->left, c.box->left) << c.what;
        EXPECT_EQ(box->right, c.box->right) << c.what;
        EXPECT_EQ(box->top, c.box->top) << c.what;
        EXPECT_EQ(box->bottom, c.box->bottom) << c.what;
        // A count equal to the box's area shows that the rectangle has no holes, which its edges
        // alone would not tell.
        EXPECT_EQ(count, (box->right - box->left + 1) * (box->bottom - box->top + 1)) << c.what;
        EXPECT_EQ(screen->at(box->left, box->top)[3], 0x42) << c.what;
    }
}

TEST(VoxelLandscape, MapRowZeroTakesItsLowerBoundFromRow255) {
    // Camera at row 255, one row ahead: map row 0, whose nearer row is 255 (heights 10 there,
    // 0 elsewhere). Eye 20 + 10: tops at 100 + 7680 / 272 = 128, bottoms at 100 + 20 = 120.
    auto heights = flat_map(0);
    // Map row 255 is both the ground under the camera and the nearer neighbour of row 0.
    for (int x = 0; x < 256; ++x) heights->bytes[255 * 256 + x] = 10;
    auto colours = cell_colours();
    auto screen = blank_screen();
    LandscapeParams p{255, 20, 1};
    fx::draw_voxel_landscape(*screen, *heights, *colours, p, gfx::Projection{});
    EXPECT_EQ(p.camera_height, 30);
    // The bottom edge lies above the top edge here, so the cell fills rows 120 to 127. Had the
    // lower bound come from a row of height 0, the bottom would be at 100 + 30 = 130 and rows 128
    // and 129 would be painted instead.
    for (int y = 115; y < 135; ++y)
        EXPECT_EQ(painted(*screen, 160, y), y >= 120 && y < 128) << "row " << y;
    EXPECT_EQ(cell_at(*screen, 160, 120).row, 0);
}

TEST(VoxelLandscape, PositionUsesItsLowByteOnly) {
    std::mt19937 rng(12);
    auto heights = std::make_unique<ByteMap>();
    for (auto& b : heights->bytes) b = std::uint8_t(rng() % 64);
    auto colours = cell_colours();
    auto a = blank_screen(), b = blank_screen();
    // 256 has a low byte of 0, so both cameras stand on map row 0 and must draw the same picture.
    LandscapeParams pa{0, 160, 128}, pb{256, 160, 128};
    fx::draw_voxel_landscape(*a, *heights, *colours, pa, gfx::Projection{});
    fx::draw_voxel_landscape(*b, *heights, *colours, pb, gfx::Projection{});
    EXPECT_EQ(a->bytes, b->bytes);
}

TEST(VoxelLandscape, EqualsReferenceOnRandomInputs) {
    std::mt19937 rng(13);
    auto colours = std::make_unique<Texture>();
    for (auto& b : colours->bytes) b = std::uint8_t(rng());
    struct Case {
        std::int16_t camera;
        std::uint16_t depth;
        gfx::Projection projection;
        // Heights are drawn below this number: 8 gives nearly flat ground, 256 the full range of a
        // byte.
        int roughness;
    };
    // The cases include cameras below and far above the ground, depths beyond the map's 256 rows,
    // a shifted centre, and eye_z values of zero and above. A camera of 32000 plus a ground of at
    // most 255 still fits in 16 bits.
    const Case cases[] = {
        {160, 128, {}, 256},
        {128, 128, {}, 32},
        {0, 128, {}, 256},
        {-40, 64, {}, 256},
        {1000, 200, {}, 256},
        {300, 300, {}, 8},
        {160, 128, {100, 60, -256}, 256},
        {160, 128, {160, 100, -100}, 256},
        {160, 40, {160, 100, 0}, 256},
        {32000, 128, {}, 256},
        {160, 0, {}, 256},
        {200, 500, {}, 256},
        {160, 128, {160, 100, 1000}, 256},
    };
    for (const auto& c : cases) {
        auto heights = std::make_unique<ByteMap>();
        for (auto& b : heights->bytes) b = std::uint8_t(rng() % c.roughness);
        const std::uint16_t position = std::uint16_t(rng());
        // Each side needs its own parameters, since drawing changes the camera height.
        LandscapeParams pa{position, c.camera, c.depth}, pb = pa;
        auto fast = std::make_unique<ScreenBuffer>();
        for (auto& b : fast->bytes) b = std::uint8_t(rng());
        // Both begin with the same random screen, so pixels that should stay untouched are
        // compared as well.
        auto slow = std::make_unique<ScreenBuffer>(*fast);
        fx::draw_voxel_landscape(*fast, *heights, *colours, pa, c.projection);
        fx::reference::draw_voxel_landscape(*slow, *heights, *colours, pb, c.projection);
        EXPECT_EQ(pa.camera_height, pb.camera_height);
        EXPECT_EQ(fast->bytes, slow->bytes)
            << "camera " << c.camera << " depth " << c.depth << " eye_z " << c.projection.eye_z;
    }
}

}  // namespace
