// The tunnel's rays and grid: known entries, scrolling, and turns about the view axis.
#include "fx/tunnel.h"

#include <gtest/gtest.h>

#include <cmath>
#include <random>
#include <vector>

#include "gfx/sine_tables.h"

namespace {

class Tunnel : public ::testing::Test {
  protected:
    void SetUp() override { gfx::init_trig_tables(); }

    static fx::UVShadeGrid grid(std::int16_t tunnel_z, gfx::RotationAngles angles) {
        fx::UVShadeGrid g;
        fx::build_tunnel_grid(g, tunnel_z, angles);
        return g;
    }
};

TEST_F(Tunnel, StraightGridEntries) {
    // Grid entry (i, j) casts the direction (8 (i - 21), 8 (j - 13), 128).
    struct Case {
        int i, j, u, v, shade;
    };
    const Case cases[] = {
        {22, 13, 0, 0, 239},     // (8, 0, 128)
        {0, 0, 90, 83, 45},      // (-168, -104, 128), the top-left corner
        {26, 18, 128, 34, 154},  // (40, 40, 128)
        {21, 13, 0, 0, 255},     // (0, 0, 128) runs along the axis: white
    };
    const fx::UVShadeGrid g = grid(0, {});
    for (const Case& c : cases) {
        const std::uint8_t* e = g.entry(c.i, c.j);
        EXPECT_EQ(e[0], c.u) << c.i << "," << c.j;
        EXPECT_EQ(e[1], c.v) << c.i << "," << c.j;
        EXPECT_EQ(e[2], c.shade) << c.i << "," << c.j;
    }
}

TEST_F(Tunnel, MovingTheCameraScrollsFourRowsPerUnit) {
    // Also where the camera's z passes 2048, 16384 and 32725, where a hit point kept in single
    // precision would lose the fraction of some v.
    struct Case {
        int z;
        gfx::RotationAngles angles;
    };
    const Case cases[] = {{0, {}},
                          {100, {}},
                          {-7, {}},
                          {32000, {}},
                          {32725, {}},
                          {2051, {17, 300, 5}},
                          {16384, {100, 200, 300}},
                          {-16380, {17, 300, 5}}};
    for (const auto& [z, angles] : cases) {
        const fx::UVShadeGrid before = grid(std::int16_t(z), angles);
        const fx::UVShadeGrid after = grid(std::int16_t(z + 1), angles);
        for (int j = 0; j < 26; ++j)
            for (int i = 0; i < 41; ++i) {
                if (i == 21 && j == 13) continue;  // the axis ray has no hit point
                ASSERT_EQ(after.entry(i, j)[0], before.entry(i, j)[0])
                    << i << "," << j << " z " << z;
                ASSERT_EQ(after.entry(i, j)[1], std::uint8_t(before.entry(i, j)[1] + 4))
                    << i << "," << j << " z " << z;
                ASSERT_EQ(after.entry(i, j)[2], before.entry(i, j)[2])
                    << i << "," << j << " z " << z;
            }
    }
}

TEST_F(Tunnel, TurnsAboutTheViewAxis) {
    const fx::UVShadeGrid straight = grid(0, {});
    // An eighth of a turn adds 128 to u, give or take the rounding of the turned direction.
    const fx::UVShadeGrid eighth = grid(0, {0, 0, 64});
    EXPECT_EQ(eighth.entry(0, 0)[0], 218);
    EXPECT_EQ(eighth.entry(0, 0)[1], 83);
    EXPECT_EQ(eighth.entry(0, 0)[2], 45);
    // A quarter turn leaves u alone: the texture goes round the wall four times.
    const fx::UVShadeGrid quarter = grid(0, {0, 0, 128});
    for (int j = 0; j < 26; ++j)
        for (int i = 0; i < 41; ++i) {
            ASSERT_EQ(quarter.entry(i, j)[0], straight.entry(i, j)[0]) << i << "," << j;
            if (i == 21 && j == 13) continue;
            const int off =
                std::int8_t(std::uint8_t(eighth.entry(i, j)[0] - straight.entry(i, j)[0] - 128));
            ASSERT_LE(std::abs(off), 3) << i << "," << j;
        }
}

TEST(CylinderRay, AxisWallAndNearMisses) {
    // (origin z, direction) -> (u, v, shade).
    struct Case {
        int z;
        gfx::Point3 d;
        int u, v, shade;
    };
    const Case cases[] = {
        {5, {0, 0, 128}, 0, 0, 255},  // along the axis
        {5, {0, 0, -3}, 0, 0, 255},
        {10, {1, 0, 32767}, 0, 40, 255},  // a tiny but non-zero slope: taken at the camera
        {100, {1, 0, 32767}, 0, 144, 255},
        {3, {100, 0, 0}, 0, 12, 5},    // straight at the wall: distance 32, light 250
        {0, {40, 40, 0}, 128, 0, 5},   // an eighth of a turn round the axis
        {0, {0, -50, 0}, 0, 0, 5},     // a quarter turn is 256 units
        {0, {-30, 30, 0}, 128, 0, 5},  // three eighths: 384 units
        {0, {31, 6, 2}, 31, 8, 6},     // 8000 / t = 249.499995 rounds down, once
    };
    for (const Case& c : cases) {
        const fx::TunnelHit hit = fx::cast_cylinder_ray({0, 0, std::int16_t(c.z)}, c.d, 32);
        EXPECT_EQ(hit.u, c.u) << c.d.x << "," << c.d.y << "," << c.d.z;
        EXPECT_EQ(hit.v, c.v) << c.d.x << "," << c.d.y << "," << c.d.z;
        EXPECT_EQ(hit.shade, c.shade) << c.d.x << "," << c.d.y << "," << c.d.z;
    }
}

TEST(CylinderRay, TwoStepsEqualTheRayInOnePiece) {
    std::mt19937 rng(17);
    const auto any16 = [&] { return std::int16_t(rng()); };
    const auto small = [&] { return std::int16_t(int(rng() % 401) - 200); };
    for (int i = 0; i < 20000; ++i) {
        // Origins on the axis (the tunnel's) and off it; directions of every size.
        const gfx::Point3 origin{i % 2 ? small() : std::int16_t(0),
                                 i % 2 ? small() : std::int16_t(0), any16()};
        const gfx::Point3 d =
            i % 3 ? gfx::Point3{small(), small(), small()} : gfx::Point3{any16(), any16(), any16()};
        const std::int16_t radius = std::int16_t(i % 5 ? 32 : 1 + rng() % 300);
        const fx::TunnelHit fast = fx::cast_cylinder_ray(origin, d, radius);
        const fx::TunnelHit slow = fx::reference::cast_cylinder_ray(origin, d, radius);
        ASSERT_EQ(fast.u, slow.u) << i;
        ASSERT_EQ(fast.v, slow.v) << i;
        ASSERT_EQ(fast.shade, slow.shade) << i;
    }
}

TEST_F(Tunnel, KeptAimsGiveTheGridOfFreshRaysWhateverCameBefore) {
    // Straight, tumbling, straight again, the same angles at another camera position.
    const struct {
        int z;
        gfx::RotationAngles angles;
    } calls[] = {{0, {}},           {7, {}},           {7, {10, 5, 2}}, {8, {10, 5, 2}},
                 {-300, {}},        {32767, {}},       {9, {12, 6, 3}}, {-32768, {12, 6, 3}},
                 {100, {0, 0, 64}}, {100, {0, 64, 0}}, {5, {}}};
    for (const auto& [z, angles] : calls) {
        const fx::UVShadeGrid kept = grid(std::int16_t(z), angles);
        fx::UVShadeGrid fresh;
        fx::reference::build_tunnel_grid(fresh, std::int16_t(z), angles);
        ASSERT_EQ(kept.bytes, fresh.bytes) << "z " << z << " angles " << angles.angle_1 << ","
                                           << angles.angle_2 << "," << angles.angle_3;
    }
}

}  // namespace

namespace {

TEST_F(Tunnel, EveryLevelAimsTheRaysOfTheReference) {
    // Random angles and camera positions, the straight tunnel (a ray along the axis) and the
    // quarter turns, where rays meet the texture's seams.
    std::mt19937 rng(2024);
    std::vector<gfx::RotationAngles> cases = {{},          {128, 0, 0},     {0, 128, 0},
                                              {0, 0, 128}, {256, 256, 256}, {511, 511, 511}};
    for (int i = 0; i < 300; ++i)
        cases.push_back({std::uint16_t(rng()), std::uint16_t(rng()), std::uint16_t(rng())});
    for (const base::simd::Level level : base::simd::runnable_levels()) {
        for (const gfx::RotationAngles& angles : cases) {
            const std::int16_t z = std::int16_t(rng());
            fx::UVShadeGrid fast, slow;
            fx::detail::build_tunnel_grid(level, fast, z, angles);
            fx::reference::build_tunnel_grid(slow, z, angles);
            ASSERT_EQ(fast.bytes, slow.bytes)
                << base::simd::level_name(level) << " z " << z << " angles " << angles.angle_1
                << "," << angles.angle_2 << "," << angles.angle_3;
        }
    }
}

TEST(CylinderRay, AngleBytesRoundAsTheLibraryArctangent) {
    // Random points of every size, the axes and their signed zeros, and points a hair either side
    // of each of the 1024 rounding boundaries, where only the library's own value decides.
    std::mt19937_64 rng(99);
    std::uniform_real_distribution<double> any(-300.0, 300.0);
    std::vector<double> x, y;
    for (int i = 0; i < 40000; ++i) {
        x.push_back(any(rng));
        y.push_back(any(rng));
    }
    for (double a : {0.0, -0.0, 1.0, -1.0, 32.0, -32.0}) {
        for (double b : {0.0, -0.0, 1.0, -1.0, 32.0, -32.0}) {
            x.push_back(a);
            y.push_back(b);
        }
    }
    for (int k = -512; k < 512; ++k) {
        const double boundary = (k + 0.5) * double(gfx::kPiSingle) / 512;
        for (double nudge : {-1e-12, -1e-15, 0.0, 1e-15, 1e-12, 1e-7}) {
            x.push_back(32 * std::cos(boundary + nudge));
            y.push_back(32 * std::sin(boundary + nudge));
        }
    }
    for (const base::simd::Level level : base::simd::runnable_levels()) {
        std::vector<std::uint8_t> fast(x.size()), slow(x.size());
        fx::detail::angle_bytes(level, x, y, fast.data());
        fx::detail::angle_bytes(base::simd::Level::kPortable, x, y, slow.data());
        for (std::size_t i = 0; i < x.size(); ++i)
            ASSERT_EQ(fast[i], std::uint8_t(std::lrint(std::atan2(y[i], x[i]) * 512 /
                                                       double(gfx::kPiSingle))))
                << base::simd::level_name(level) << " (" << x[i] << ", " << y[i] << ")";
        ASSERT_EQ(fast, slow);
    }
}

}  // namespace
