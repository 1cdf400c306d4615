// The perspective plane table and renderer, the pair and point rotations and the projection.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "gfx/plane.h"
#include "gfx/points.h"
#include "gfx/sine_tables.h"

namespace {

TEST(PlaneTable, StatedEntries) {
    auto table = std::make_unique<gfx::PlaneTable>();
    gfx::build_plane_table(*table, {.rows = 150, .spread = 16, .depth = 7000});
    ASSERT_EQ(table->rows, 150);
    struct Case {
        int row, entry;
        std::uint32_t offset;
    };
    const Case cases[] = {
        {0, 0, 215996},    // v -46 (texel row 210), u -17 (column 239)
        {0, 160, 215040},  // column 160 is always texel column 0
        {0, 319, 215104},  // u 16
        {149, 0, 172032},  // v -7000 (row 168), u -2560 (column 0)
        {149, 1, 172096},  // u -2544 (column 16)
        {149, 160, 172032},
    };
    for (const Case& c : cases)
        EXPECT_EQ(table->entries[c.row * 320 + c.entry], c.offset) << c.row << "/" << c.entry;
}

TEST(PlaneTable, OtherParametersAndTheRowBound) {
    auto table = std::make_unique<gfx::PlaneTable>();
    // The spare table: N 200, K 128, D 1000. Last row: q -1, v -1000 (row 24), u -(160 - e) 128.
    gfx::build_plane_table(*table, {.rows = 200, .spread = 128, .depth = 1000});
    EXPECT_EQ(table->rows, 200);
    EXPECT_EQ(table->entries[199 * 320 + 0], (24u * 256 + 0) * 4);      // -20480 mod 256 = 0
    EXPECT_EQ(table->entries[199 * 320 + 161], (24u * 256 + 128) * 4);  // 128
    // Row 0: q -200, v -5 (251), u = 160 x 128 / -200 = -102.4 -> -102 (154).
    EXPECT_EQ(table->entries[0], (251u * 256 + 154) * 4);
    gfx::build_plane_table(*table, {.rows = 1000, .spread = 1, .depth = 1});
    EXPECT_EQ(table->rows, gfx::kMaxPlaneRows);
}

TEST(RenderPlane, ScrollMovesTexelRowsAndRowsBelowStay) {
    auto table = std::make_unique<gfx::PlaneTable>();
    gfx::build_plane_table(*table, {.rows = 150, .spread = 16, .depth = 7000});
    auto texture = std::make_unique<gfx::Texture>();
    std::mt19937 rng(1);
    for (auto& b : texture->bytes) b = std::uint8_t(rng());

    auto render = [&](std::uint16_t scroll) {
        auto screen = std::make_unique<gfx::ScreenBuffer>();
        std::memset(screen->bytes.data(), 0x5C, screen->bytes.size());
        gfx::render_plane(*table, *texture, screen->bytes.data(), scroll);
        return screen;
    };
    const auto at0 = render(0), at1 = render(1), at256 = render(256);
    EXPECT_EQ(at0->bytes, at256->bytes);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            const std::uint32_t e = y < 150 ? table->entries[y * 320 + x] : 0;
            const int u = (e / 4) % 256, v = (e / 4) / 256;
            for (int b = 0; b < 4; ++b) {
                const std::uint8_t want0 = y < 150 ? texture->at(u, v)[b] : 0x5C;
                const std::uint8_t want1 = y < 150 ? texture->at(u, (v + 255) % 256)[b] : 0x5C;
                ASSERT_EQ(at0->at(x, y)[b], want0) << x << "," << y;
                ASSERT_EQ(at1->at(x, y)[b], want1) << x << "," << y;
            }
        }
}

// Every level's render equals the plain one, on tables of any entries (the texel offset wraps)
// and row counts whose pixels are and are not whole groups of eight.
TEST(RenderPlane, EveryLevelEqualsReferenceOnRandomTables) {
    std::mt19937 rng(7);
    auto texture = std::make_unique<gfx::Texture>();
    for (auto& b : texture->bytes) b = std::uint8_t(rng());
    auto table = std::make_unique<gfx::PlaneTable>();
    for (const int rows : {0, 1, 2, 150, 203, gfx::kMaxPlaneRows}) {
        table->rows = rows;
        for (auto& e : table->entries) e = std::uint32_t(rng());
        const auto scroll = std::uint16_t(rng());
        std::vector<std::uint8_t> slow(gfx::kMaxPlaneRows * gfx::kPlaneWidth * 4 + 4, 0x3A);
        gfx::reference::render_plane(*table, *texture, slow.data(), scroll);
        for (const base::simd::Level level : base::simd::runnable_levels()) {
            std::vector<std::uint8_t> fast(slow.size(), 0x3A);
            gfx::detail::render_plane(level, *table, *texture, fast.data(), scroll);
            ASSERT_EQ(fast, slow) << rows << " rows, " << base::simd::level_name(level);
        }
    }
}

class Points : public ::testing::Test {
  protected:
    void SetUp() override { gfx::init_trig_tables(); }
};

TEST_F(Points, RotatePairStatedValues) {
    struct Case {
        std::uint16_t angle;
        std::int16_t a, b, want_a, want_b;
    };
    const Case cases[] = {
        {0, 100, 50, -100, -50},   {128, 100, 0, 0, -100},
        {64, 1000, 0, -707, -707}, {512, 100, 50, -100, -50},  // only the low 9 bits count
        {256, 100, 50, 100, 50},   // half a turn more undoes the negation
        {0, 16383, 0, -16383, 0},  // -16382.50003
    };
    for (const Case& c : cases) {
        const gfx::RotatedPair r = gfx::rotate_pair(c.angle, c.a, c.b);
        EXPECT_EQ(r.a, c.want_a) << c.angle << " " << c.a << " " << c.b;
        EXPECT_EQ(r.b, c.want_b) << c.angle << " " << c.a << " " << c.b;
    }
}

TEST_F(Points, RotatePairRoundsHalvesToEven) {
    // Exact halves: a x cos - b x sin over -32768 is 1910.5 and 1374.5 here; to even gives 1910
    // and 1374 where rounding halves away from zero would give 1911 and 1375.
    EXPECT_EQ(gfx::rotate_pair(1, -1912, -108).a, 1910);
    EXPECT_EQ(gfx::rotate_pair(1, -1376, -112).a, 1374);
    // -16383.5 (a = 16384 at angle 0) becomes -16384.
    EXPECT_EQ(gfx::rotate_pair(0, 16384, 0).a, -16384);
}

TEST_F(Points, RotatePointByZeroGivesThePointBackInPlace) {
    std::mt19937 rng(9);
    for (int i = 0; i < 1000; ++i) {
        gfx::Point3 p{std::int16_t(int(rng() % 32767) - 16383),
                      std::int16_t(int(rng() % 32767) - 16383),
                      std::int16_t(int(rng() % 32767) - 16383)};
        const gfx::Point3 before = p;
        gfx::rotate_point({}, p, p);
        ASSERT_EQ(p.x, before.x);
        ASSERT_EQ(p.y, before.y);
        ASSERT_EQ(p.z, before.z);
    }
}

TEST_F(Points, RotatePointOrderOfTurns) {
    // Angle 1 alone turns (y, z) and negates x twice more through the other two calls by 0.
    gfx::Point3 out;
    gfx::rotate_point({.angle_1 = 128}, {10, 100, 0}, out);
    // (y, z) by 128: (0, -100); (x, z) by 0: (-10, 100); (x, y) by 0: (10, 0).
    EXPECT_EQ(out.x, 10);
    EXPECT_EQ(out.y, 0);
    EXPECT_EQ(out.z, 100);
    gfx::rotate_point({.angle_3 = 128}, {100, 0, 7}, out);
    // (y, z): (0, -7); (x, z): (-100, 7); (x, y) by 128 of (-100, 0): (0, 100).
    EXPECT_EQ(out.x, 0);
    EXPECT_EQ(out.y, 100);
    EXPECT_EQ(out.z, 7);
}

TEST(ProjectPoint, CentreDepthAndTies) {
    const gfx::Projection view;  // centre 160, 100; eye -256
    struct Case {
        gfx::Point3 p;
        std::int16_t column, row;
    };
    const Case cases[] = {
        {{0, 0, 0}, 160, 100},      {{100, -50, 0}, 260, 50},  // w = 256: x and y unchanged
        {{100, 50, 256}, 210, 125},                            // w = 512: halved
        {{1, 3, 256}, 160, 102},   // 0.5 + 160 = 160.5 -> 160; 1.5 + 100 = 101.5 -> 102
        {{-1, -3, 256}, 160, 98},  // 159.5 -> 160; 98.5 -> 98
    };
    for (const Case& c : cases) {
        const gfx::ScreenPoint s = gfx::project_point(view, c.p);
        EXPECT_EQ(s.column, c.column) << c.p.x << "," << c.p.y << "," << c.p.z;
        EXPECT_EQ(s.row, c.row) << c.p.x << "," << c.p.y << "," << c.p.z;
    }
    const gfx::ScreenPoint moved = gfx::project_point(
        {.screen_centre_x = 0, .screen_centre_y = 0, .eye_z = -100}, {50, 50, 0});
    EXPECT_EQ(moved.column, 128);
    EXPECT_EQ(moved.row, 128);
}

}  // namespace
