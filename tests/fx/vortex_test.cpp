// The vortex grid at known ticks, including the tick where a centre sits on a grid point.
#include "fx/vortex.h"

#include <gtest/gtest.h>

#include <vector>

#include "gfx/sine_tables.h"

namespace {

TEST(Vortex, GridEntriesAtKnownTicks) {
    gfx::init_trig_tables();
    // Tick -> (u, v) of the first entry (gx -21, gy -13), of gx = gy = 0 and of the last (19, 12).
    struct Case {
        int tick;
        int first[2], centre[2], last[2];
    };
    const Case cases[] = {
        {0, {45, 9}, {54, 24}, {144, 8}},
        {1, {46, 9}, {56, 24}, {145, 8}},
        {100, {111, 7}, {19, 26}, {23, 10}},
    };
    for (const Case& c : cases) {
        fx::UVGrid grid;
        fx::build_vortex_grid(grid, std::uint16_t(c.tick));
        EXPECT_EQ(grid.entry(0, 0)[0], c.first[0]) << "tick " << c.tick;
        EXPECT_EQ(grid.entry(0, 0)[1], c.first[1]) << "tick " << c.tick;
        EXPECT_EQ(grid.entry(21, 13)[0], c.centre[0]) << "tick " << c.tick;
        EXPECT_EQ(grid.entry(21, 13)[1], c.centre[1]) << "tick " << c.tick;
        EXPECT_EQ(grid.entry(40, 25)[0], c.last[0]) << "tick " << c.tick;
        EXPECT_EQ(grid.entry(40, 25)[1], c.last[1]) << "tick " << c.tick;
    }
}

TEST(Vortex, CentreOnAGridPointContributesNothing) {
    gfx::init_trig_tables();
    // At tick 128 the first centre's offsets are sin(128) / 2 = 0 and cos(64) / 2 = 0.
    const fx::VortexPoint p = fx::vortex_point(0, 0, 0, 128);
    EXPECT_EQ(p.angle, 0);
    EXPECT_EQ(p.depth, 0);
    // And whenever the tick is 128 modulo 256: the cosine at 192 is 0 as well.
    EXPECT_EQ(fx::vortex_point(0, 0, 0, 128 + 256).depth, 0);
    EXPECT_EQ(fx::vortex_point(0, 0, 0, 130).depth, 142);  // offsets (-3, -2): 512 / 3.61
    // The angle is measured from +y towards +x.
    EXPECT_EQ(fx::vortex_point(0, 1, 0, 128).angle, 0);
    EXPECT_EQ(fx::vortex_point(1, 0, 0, 128).angle, 64);
    EXPECT_EQ(fx::vortex_point(0, -1, 0, 128).angle, 128);
    EXPECT_EQ(fx::vortex_point(0, 1, 0, 128).depth, 64);  // 512 / 8
}

// Every tick of a period (512: the y path runs at half speed), then back and out of order, so
// that grids meet angles kept by others.
void expect_kept_grids_equal_fresh_ones() {
    gfx::init_trig_tables();
    std::vector<int> ticks;
    for (int t = 0; t < 520; ++t) ticks.push_back(t);
    for (int t : {65535, 40000, 3, 128, 384, 511, 512, 1023, 7777}) ticks.push_back(t);
    for (int t : ticks) {
        fx::UVGrid kept, fresh;
        fx::build_vortex_grid(kept, std::uint16_t(t));
        fx::reference::build_vortex_grid(fresh, std::uint16_t(t));
        ASSERT_EQ(kept.bytes, fresh.bytes) << "tick " << t;
    }
}

// Kept as the frames meet them (in a test process that has not prepared them before)...
TEST(Vortex, KeptAnglesAndDepthsGiveTheGridOfFreshOnes) {
    expect_kept_grids_equal_fresh_ones();
}

// ... and all made at start-up.
TEST(Vortex, PreparedAnglesAndDepthsGiveTheGridOfFreshOnes) {
    gfx::init_trig_tables();
    fx::prepare_vortex();
    expect_kept_grids_equal_fresh_ones();
}

}  // namespace
