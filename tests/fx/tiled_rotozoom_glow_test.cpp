// The tiled rotozoom's steps and coverage, and the radial glow's values.
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <random>

#include "buffers.h"
#include "fx/glow.h"
#include "fx/tiled_rotozoom.h"
#include "gfx/sine_tables.h"

namespace {

using testing_support::random_buffer;

class TiledRotozoom : public ::testing::Test {
  protected:
    void SetUp() override { gfx::init_trig_tables(); }

    // Checks every pixel of every tile: cell (k, r) either shows source cell `expected`
    // (when it returns true) or keeps the destination's old contents.
    template <typename Expected>
    void expect_tiles(std::uint8_t angle, std::uint8_t zoom, Expected expected) {
        auto source = random_buffer<gfx::ScreenBuffer>(1);
        auto destination = random_buffer<gfx::ScreenBuffer>(2);
        const auto before = std::make_unique<gfx::ScreenBuffer>(*destination);
        fx::draw_tiled_rotozoom(*source, *destination, angle, zoom);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                int su = 0, sv = 0;
                const bool written = expected(x % 40, y % 40, su, sv);
                const std::uint8_t* want =
                    written ? source->at(su + x / 40 * 40, sv + y / 40 * 40) : before->at(x, y);
                ASSERT_EQ(0, std::memcmp(destination->at(x, y), want, 4))
                    << "angle " << int(angle) << " zoom " << int(zoom) << " pixel " << x << ","
                    << y;
            }
    }
};

TEST_F(TiledRotozoom, ZoomEightIsAlmostAStraightCopy) {
    // Steps 248 from 160: one source column and row per tile is shown twice, 39 is never shown.
    expect_tiles(0, 8, [](int k, int r, int& su, int& sv) {
        su = (160 + 248 * k) >> 8;
        sv = (160 + 248 * r) >> 8;
        return true;
    });
}

TEST_F(TiledRotozoom, ZoomZeroFreezesEachTileToItsCentre) {
    expect_tiles(77, 0, [](int, int, int& su, int& sv) {
        su = sv = 20;
        return true;
    });
}

TEST_F(TiledRotozoom, QuarterTurnLeavesTheFirstRowAlone) {
    // Angle 64: the row step of u is ((-127) >> 2) * 8 = -256, so row r reads column 40 - r.
    expect_tiles(64, 8, [](int k, int r, int& su, int& sv) {
        su = 40 - r;
        sv = (160 + 248 * k) >> 8;
        return r >= 1;
    });
}

TEST_F(TiledRotozoom, ZoomSixteenWritesOnlyTheMiddle) {
    // Step 496 from -4800: cells 10..30 of each row and column land inside the tile.
    expect_tiles(0, 16, [](int k, int r, int& su, int& sv) {
        su = (-4800 + 496 * k) >> 8;
        sv = (-4800 + 496 * r) >> 8;
        return k >= 10 && k <= 30 && r >= 10 && r <= 30;
    });
}

TEST(RadialGlow, ValuesFallLinearlyInTheSquaredDistance) {
    // (centre, radius, colour r g b, prefilled byte) -> pixel and its expected blue, green, red.
    struct Case {
        int cx, cy, radius, red, green, blue, fill, x, y, b, g, r;
    };
    const Case cases[] = {
        {60, 170, 12, 255, 255, 255, 0, 60, 170, 255, 255, 255},    // centre
        {60, 170, 12, 255, 255, 255, 0, 66, 170, 192, 192, 192},    // d2 36 of 144
        {60, 170, 12, 255, 255, 255, 0, 72, 170, 0, 0, 0},          // on the rim
        {60, 170, 12, 255, 255, 255, 9, 73, 170, 9, 9, 9},          // outside: untouched
        {60, 170, 12, 255, 255, 255, 9, 69, 179, 9, 9, 9},          // d2 162
        {60, 170, 12, 200, 100, 50, 0, 63, 170, 47, 94, 188},       // each channel its own byte
        {60, 170, 12, 255, 255, 255, 250, 66, 170, 250, 250, 250},  // brighter pixel stays
        {60, 170, 12, 255, 255, 255, 250, 60, 170, 255, 255, 255},
        {-5, 100, 12, 255, 255, 255, 0, 0, 100, 211, 211, 211},  // centre off the screen
        {60, 170, 0, 255, 255, 255, 3, 60, 170, 3, 3, 3},        // radius 0 draws nothing
    };
    for (const Case& c : cases) {
        auto screen = std::make_unique<gfx::ScreenBuffer>();
        screen->bytes.fill(std::uint8_t(c.fill));
        for (std::size_t i = 3; i < screen->bytes.size(); i += 4) screen->bytes[i] = 0x42;
        fx::draw_radial_glow(*screen, std::int16_t(c.cx), std::int16_t(c.cy),
                             std::uint16_t(c.radius), std::uint8_t(c.red), std::uint8_t(c.green),
                             std::uint8_t(c.blue));
        const std::uint8_t* p = screen->at(c.x, c.y);
        EXPECT_EQ(p[0], c.b) << "pixel " << c.x << "," << c.y << " centre " << c.cx << "," << c.cy;
        EXPECT_EQ(p[1], c.g) << "pixel " << c.x << "," << c.y << " centre " << c.cx << "," << c.cy;
        EXPECT_EQ(p[2], c.r) << "pixel " << c.x << "," << c.y << " centre " << c.cx << "," << c.cy;
        for (std::size_t i = 3; i < screen->bytes.size(); i += 4) ASSERT_EQ(screen->bytes[i], 0x42);
    }
}

}  // namespace
