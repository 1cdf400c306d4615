// The sine tables' fixed points, the polar point and the polar, distance and lens maps.
#include "fx/polar_maps.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <memory>
#include <numbers>
#include <random>
#include <stdexcept>
#include <vector>

#include "gfx/sine_tables.h"

namespace {

class TrigTables : public ::testing::Test {
  protected:
    void SetUp() override { gfx::init_trig_tables(); }
};

TEST_F(TrigTables, SineTable8FixedPoints) {
    struct Case {
        int index;
        int value;
    };
    for (auto [index, value] :
         {Case{0, 0}, {64, 127}, {128, 0}, {192, -127}, {256, 0}, {320 - 1, 127}})
        EXPECT_EQ(gfx::sine_table_8[index], value) << "entry " << index;
}

TEST_F(TrigTables, SineTable8CosineHalfIsRoundedCosine) {
    for (int i = 0; i < 256; ++i)
        EXPECT_EQ(gfx::sine_table_8[i + 64],
                  std::lrint(127 * std::cos(i * 2 * std::numbers::pi / 256)))
            << "angle " << i;
}

TEST_F(TrigTables, SineTable16Extremes) {
    EXPECT_EQ(gfx::sine_table_16[0], 0);
    EXPECT_EQ(gfx::sine_table_16[128], 32767);
    EXPECT_EQ(gfx::sine_table_16[256], 0);
    EXPECT_EQ(gfx::sine_table_16[384], -32767);
    EXPECT_EQ(gfx::sine_table_16[639], gfx::sine_table_16[127]);
}

}  // namespace

namespace {

TEST(PolarPoint, AnglesAndDepths) {
    // (x, y, K) -> low bytes of (angle, depth). The row y = 0 is computed with y = 1, and the
    // depth constant 500 meets exact halves (62.5, 12.5, 2.5) that round to the even neighbour.
    struct Case {
        int x, y, k, angle, depth;
    };
    const Case cases[] = {
        {0, 0, 255, 64, 255},     // centre: atan2(1, 0), 255 / 1
        {0, 0, 0, 64, 1},         // K = 0 gives the distance itself
        {0, 0, 3000, 64, 184},    // 3000 wraps to its low byte
        {-5, 0, 0, 120, 5},       // atan2(1, -5) = 119.96 units, round(sqrt(26))
        {-1000, 0, 0, 128, 232},  // 127.96 rounds to 128, which stays 128; 1000 mod 256
        {4, 3, 0, 26, 5},        {0, 8, 500, 64, 62},  // 62.5
        {0, -8, 500, 192, 62},                         // -64 becomes 192
        {0, 40, 500, 64, 12},                          // 12.5
        {0, 200, 500, 64, 2},                          // 2.5
        {0, -3, -300, 192, 156},  // a negative constant wraps as two's complement: -100
    };
    for (const Case& c : cases) {
        const fx::PolarPoint p =
            fx::polar_point(std::int16_t(c.x), std::int16_t(c.y), std::int16_t(c.k));
        EXPECT_EQ(std::uint8_t(p.angle), c.angle) << c.x << "," << c.y << " K " << c.k;
        EXPECT_EQ(std::uint8_t(p.depth), c.depth) << c.x << "," << c.y << " K " << c.k;
        for (int again = 0; again < 2; ++again) {  // computed, then kept
            const fx::PolarBytes b =
                fx::polar_point_bytes(std::int16_t(c.x), std::int16_t(c.y), std::int16_t(c.k));
            EXPECT_EQ(b.angle, c.angle) << c.x << "," << c.y << " K " << c.k;
            EXPECT_EQ(b.depth, c.depth) << c.x << "," << c.y << " K " << c.k;
        }
    }
}

// Inside the kept square and past its edges (-256 and 255), with the constants the grids use.
void expect_kept_angles_equal_fresh_ones() {
    for (int k : {500, 0, 1020, 4, 255, -300}) {
        for (int y = -300; y <= 300; y += (y > -260 && y < 260) ? 7 : 1) {
            for (int x = -300; x <= 300; x += (x > -260 && x < 260) ? 5 : 1) {
                const fx::PolarPoint p =
                    fx::polar_point(std::int16_t(x), std::int16_t(y), std::int16_t(k));
                const fx::PolarBytes b =
                    fx::polar_point_bytes(std::int16_t(x), std::int16_t(y), std::int16_t(k));
                ASSERT_EQ(b.angle, std::uint8_t(p.angle)) << x << "," << y << " K " << k;
                ASSERT_EQ(b.depth, std::uint8_t(p.depth)) << x << "," << y << " K " << k;
            }
        }
    }
}

// Kept as they are asked for (in a test process that has not prepared them before)...
TEST(PolarPoint, KeptAnglesGiveTheLowBytesOfFreshPoints) {
    expect_kept_angles_equal_fresh_ones();
}

// ... and made beforehand, over more than the kept square.
TEST(PolarPoint, PreparedAnglesGiveTheLowBytesOfFreshPoints) {
    fx::prepare_polar_points(-300, 300, -300, 300);
    expect_kept_angles_equal_fresh_ones();
}

template <int W, int H>
void expect_entry(const fx::CoordMap<W, H>& map, int column, int row, fx::PolarPoint p) {
    EXPECT_EQ(map.at(column, row)[0], std::uint8_t(p.angle)) << column << "," << row;
    EXPECT_EQ(map.at(column, row)[1], std::uint8_t(p.depth)) << column << "," << row;
}

TEST(PolarPoint, RowsOfPointsAtEveryLevelGiveTheBytesOfSinglePoints) {
    // Rows of every length (whole fours and the rest), the row y = 0 taken as 1, points far
    // from the origin, 16-bit extremes and the depth constant 0 (the distance itself).
    std::mt19937 rng(8);
    for (const base::simd::Level level : base::simd::runnable_levels()) {
        for (int trial = 0; trial < 200; ++trial) {
            const std::size_t count = std::size_t(trial % 11);
            std::vector<std::int16_t> x(count);
            for (auto& v : x) v = std::int16_t(trial % 3 ? int(rng() % 601) - 300 : int(rng()));
            const std::int16_t y =
                trial % 5 == 0 ? std::int16_t(0) : std::int16_t(int(rng() % 601) - 300);
            const std::int16_t depth = std::int16_t(trial % 7 == 0 ? 0 : rng() % 1100);
            std::vector<fx::PolarBytes> row(count);
            fx::detail::polar_row_bytes(level, x, y, depth, row.data());
            for (std::size_t i = 0; i < count; ++i) {
                const fx::PolarBytes single = fx::polar_point_bytes(x[i], y, depth);
                ASSERT_EQ(row[i].angle, single.angle) << x[i] << "," << y;
                ASSERT_EQ(row[i].depth, single.depth) << x[i] << "," << y << " depth " << depth;
            }
        }
    }
}

TEST(PolarMap, SmallMapRunsFromTopLeftToBottomRight) {
    fx::SmallPolarMap map;
    fx::build_polar_map(map.bytes, 64, 50, 0, 0, 3000);
    expect_entry(map, 0, 0, fx::polar_point(-32, -25, 3000));
    expect_entry(map, 63, 49, fx::polar_point(31, 24, 3000));
    expect_entry(map, 32, 25, {64, 3000});
    expect_entry(map, 33, 25, fx::polar_point(1, 1, 3000));  // row y = 0 is computed with y = 1
}

TEST(PolarMap, ScreenMapsPutTheCentreWhereTheShiftsSay) {
    auto map = std::make_unique<fx::ScreenPolarMap>();
    fx::build_screen_polar_map(*map, 160, 100);
    expect_entry(*map, 0, 0, {64, 255});
    expect_entry(*map, 319, 199, fx::polar_point(319, 199, 255));
    fx::build_screen_polar_map(*map, 100, 60);
    expect_entry(*map, 60, 40, {64, 255});
    expect_entry(*map, 0, 0, fx::polar_point(-60, -40, 255));
}

TEST(PolarMap, DistanceMapSpansOneTo189) {
    auto map = std::make_unique<fx::ScreenPolarMap>();
    fx::build_polar_map(map->bytes, 320, 200, 0, 0, 0);
    int lowest = 255, highest = 0;
    for (std::size_t i = 1; i < map->bytes.size(); i += 2) {
        lowest = std::min<int>(lowest, map->bytes[i]);
        highest = std::max<int>(highest, map->bytes[i]);
    }
    EXPECT_EQ(lowest, 1);
    EXPECT_EQ(highest, 189);
    EXPECT_EQ(map->at(0, 0)[1], 189);  // sqrt(160^2 + 100^2) = 188.7
}

TEST(PolarMap, RejectsADestinationTooSmall) {
    std::vector<std::uint8_t> bytes(64 * 50 * 2 - 1, 0xAA);
    EXPECT_THROW(fx::build_polar_map(bytes, 64, 50, 0, 0, 3000), std::invalid_argument);
    EXPECT_THROW(fx::build_lens_map(bytes, 64, 50, 32, 25, 40, 25), std::invalid_argument);
    EXPECT_EQ(bytes[0], 0xAA);
}

TEST(LensMap, CentreInsideAndOutsideTheCircle) {
    auto map = std::make_unique<fx::LensMap>();
    fx::build_lens_map(map->bytes, 160, 100, 80, 50, 40, 25);
    struct Case {
        int x, y, u, v;
    };
    const Case cases[] = {
        {80, 50, 0, 0},       // s = 40 - 128, dx = dy = 0
        {81, 50, 252, 0},     // -3.52 rounds to -4
        {0, 0, 136, 85},      // outside: sqrt(6400 + 2500 - 1600) - 128 = -42.56
        {159, 99, 117, 170},  // -139.3 and -86.4 wrap as two's complement
    };
    for (const Case& c : cases) {
        EXPECT_EQ(map->at(c.x, c.y)[0], c.u) << c.x << "," << c.y;
        EXPECT_EQ(map->at(c.x, c.y)[1], c.v) << c.x << "," << c.y;
    }
}

}  // namespace
