// The grid mapper: block interpolation, the short way round, shading, the fourth byte.
#include "fx/uv_grid.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <initializer_list>
#include <memory>
#include <random>
#include <string>

#include "buffers.h"

namespace {

using testing_support::random_buffer;

// A texture whose texel (u, v) holds blue = u, green = v, red = u ^ v, fourth byte 0x80 | v.
std::unique_ptr<gfx::Texture> coordinate_texture() {
    auto texture = std::make_unique<gfx::Texture>();
    for (int v = 0; v < 256; ++v)
        for (int u = 0; u < 256; ++u) {
            std::uint8_t* t = texture->at(u, v);
            // Blue and green spell out the texel's own coordinates, so a test can read back from a
            // screen pixel which u and v were sampled. No two texels are alike, so a wrong
            // coordinate always changes the colour.
            t[0] = std::uint8_t(u);
            t[1] = std::uint8_t(v);
            t[2] = std::uint8_t(u ^ v);
            t[3] = std::uint8_t(0x80 | v);
        }
    return texture;
}

// Writes the same values into each entry of either grid type, last column and row included: {u, v}
// for UVGrid, {u, v, shade} for UVShadeGrid. The list must not be longer than an entry, as c has
// no bound.
template <typename Grid>
void fill_grid(Grid& grid, std::initializer_list<int> entry) {
    for (int j = 0; j < Grid::kRows; ++j)
        for (int i = 0; i < Grid::kColumns; ++i) {
            int c = 0;
            for (int value : entry) grid.entry(i, j)[c++] = std::uint8_t(value);
        }
}

TEST(UVGrid, EqualCornersFillTheScreenWithOneTexel) {
    auto texture = coordinate_texture();
    auto screen = random_buffer<gfx::ScreenBuffer>(7);
    fx::UVGrid grid;
    fill_grid(grid, {17, 200});
    // With equal corners the interpolation steps are zero, so all 40 x 25 blocks must show texel
    // (17, 200), bytes 17, 200, 217, 200. The fourth byte is compared too, because the plain
    // mapper copies it.
    fx::draw_uv_grid(grid, *screen, *texture);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x)
            ASSERT_EQ(0, std::memcmp(screen->at(x, y), texture->at(17, 200), 4)) << x << "," << y;
}

TEST(UVGrid, InterpolationTakesTheShortWayRound) {
    // Block (0, 0) only; corners give the columns across the first row or the rows down the
    // first column. From 250 to 5 the step is +11/8, from 5 to 250 it is -11/8.
    struct Case {
        bool across;
        int from, to;
        int expected[8];
    };
    // The difference counts as a signed byte: 5 - 250 = -245 reads as +11, so pixel 5 is 250 +
    // 55/8 = 256.875, which wraps to 0. Going down, fractions round towards minus infinity: pixel
    // 4 is 5 - 5.5 = -0.5, giving 255. The end value is not reached within the eight pixels.
    const Case cases[] = {
        {true, 250, 5, {250, 251, 252, 254, 255, 0, 2, 3}},
        {true, 5, 250, {5, 3, 2, 0, 255, 254, 252, 251}},
        {false, 250, 5, {250, 251, 252, 254, 255, 0, 2, 3}},
        {true, 0, 128, {0, 240, 224, 208, 192, 176, 160, 144}},  // 128 reads as -128
    };
    auto texture = coordinate_texture();
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (const Case& c : cases) {
        fx::UVGrid grid;
        // Across cases exercise u and down cases v. The same index picks the byte of the grid
        // entry and, through coordinate_texture, the blue or green byte that shows it on screen.
        const int coordinate = c.across ? 0 : 1;
        grid.entry(0, 0)[coordinate] = std::uint8_t(c.from);
        // The far end of the edge under test: entry (1, 0) across, (0, 1) down. Only pixels on
        // that edge are read back below.
        grid.entry(c.across ? 1 : 0, c.across ? 0 : 1)[coordinate] = std::uint8_t(c.to);
        grid.entry(1, 1)[coordinate] = std::uint8_t(c.across ? c.to : c.from);
        if (c.across)
            grid.entry(0, 1)[coordinate] = std::uint8_t(c.from);
        else
            grid.entry(1, 0)[coordinate] = std::uint8_t(c.from);
        fx::draw_uv_grid(grid, *screen, *texture);
        for (int k = 0; k < 8; ++k) {
            const std::uint8_t* pixel = c.across ? screen->at(k, 0) : screen->at(0, k);
            EXPECT_EQ(pixel[coordinate], c.expected[k])
                << c.from << " to " << c.to << " pixel " << k;
        }
    }
}

TEST(UVGrid, LastGridColumnAndRowAreOnlyCorners) {
    auto texture = coordinate_texture();
    fx::UVGrid grid;
    std::mt19937 rng(3);
    for (auto& b : grid.bytes) b = std::uint8_t(rng());
    auto before = std::make_unique<gfx::ScreenBuffer>();
    auto after = std::make_unique<gfx::ScreenBuffer>();
    fx::draw_uv_grid(grid, *before, *texture);
    struct Case {
        int i, j;
        int blocks[2][2];
    };  // changed entry -> the only blocks that may differ
    // Entry (i, j) is the corner shared by blocks i - 1 and i across, j - 1 and j down. With 40 x
    // 25 blocks, column 40 and row 25 only close the blocks before them: (40, 10) touches two
    // blocks, (40, 25) just one, listed twice to fill the array.
    const Case cases[] = {
        {40, 10, {{39, 9}, {39, 10}}},
        {15, 25, {{14, 24}, {15, 24}}},
        {40, 25, {{39, 24}, {39, 24}}},
    };
    for (const Case& c : cases) {
        fx::UVGrid changed = grid;
        // XOR with a nonzero constant changes both coordinates whatever the random bytes were.
        changed.entry(c.i, c.j)[0] ^= 0x55;
        changed.entry(c.i, c.j)[1] ^= 0x33;
        fx::draw_uv_grid(changed, *after, *texture);
        int differing = 0;
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                if (std::memcmp(before->at(x, y), after->at(x, y), 4) == 0) continue;
                ++differing;
                const bool inside = (x / 8 == c.blocks[0][0] && y / 8 == c.blocks[0][1]) ||
                                    (x / 8 == c.blocks[1][0] && y / 8 == c.blocks[1][1]);
                ASSERT_TRUE(inside)
                    << "entry " << c.i << "," << c.j << " changed pixel " << x << "," << y;
            }
        // Without this, a mapper that ignored the last column or row would pass, since no pixel
        // would differ.
        EXPECT_GT(differing, 0) << "entry " << c.i << "," << c.j;
    }
}

TEST(UVShadeGrid, ShadeAddsToColourBytesAndKeepsTheFourthByte) {
    // Shade 0 copies the colour bytes, 255 saturates them; the fourth byte is the destination's.
    auto texture = random_buffer<gfx::Texture>(11);
    for (int shade : {0, 255}) {
        auto screen = random_buffer<gfx::ScreenBuffer>(12);
        // Copied before the draw, which works in place and must leave the fourth byte as the
        // screen held it.
        const auto original = std::make_unique<gfx::ScreenBuffer>(*screen);
        fx::UVShadeGrid grid;
        fill_grid(grid, {33, 44, shade});
        fx::draw_uv_shade_grid(grid, *screen, *texture);
        for (int y = 0; y < 200; ++y)
            for (int x = 0; x < 320; ++x) {
                for (int c = 0; c < 3; ++c)
                    ASSERT_EQ(screen->at(x, y)[c], shade ? 255 : texture->at(33, 44)[c])
                        << x << "," << y;
                ASSERT_EQ(screen->at(x, y)[3], original->at(x, y)[3]) << x << "," << y;
            }
    }
}

TEST(UVShadeGrid, ShadeRampAcrossABlockTruncates) {
    // Shade 0 on the left corners, 255 on the right: light 255 * k / 8 truncated, on black.
    auto texture = std::make_unique<gfx::Texture>();
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    fx::UVShadeGrid grid;
    // Both right corners of block (0, 0) are equal, so its eight rows share one ramp. Shade does
    // not go the short way round as u and v do: 0 to 255 climbs by 255/8 a pixel, where a signed
    // byte would read the difference as -1.
    for (int j = 0; j < 2; ++j) grid.entry(1, j)[2] = 255;
    fx::draw_uv_shade_grid(grid, *screen, *texture);
    const int expected[8] = {0, 31, 63, 95, 127, 159, 191, 223};
    for (int row = 0; row < 8; ++row)
        for (int k = 0; k < 8; ++k)
            ASSERT_EQ(screen->at(k, row)[1], expected[k]) << k << "," << row;
}

TEST(UVGrid, FastVersionsEqualTheReferenceOnRandomGrids) {
    auto texture = random_buffer<gfx::Texture>(21);
    auto fast = std::make_unique<gfx::ScreenBuffer>();
    auto reference = std::make_unique<gfx::ScreenBuffer>();
    std::mt19937 rng(22);
    for (int trial = 0; trial < 20; ++trial) {
        // Odd trials take the smooth grids the scenes make: shades that climb across whole rows
        // of blocks, coordinates that wrap round the texture.
        const bool smooth = trial % 2 == 1;
        fx::UVGrid grid;
        fx::UVShadeGrid shade_grid;
        for (auto& b : grid.bytes) b = std::uint8_t(rng());
        for (auto& b : shade_grid.bytes) b = std::uint8_t(rng());
        if (smooth) {
            for (int j = 0; j < fx::UVGrid::kRows; ++j)
                for (int i = 0; i < fx::UVGrid::kColumns; ++i) {
                    grid.entry(i, j)[0] = shade_grid.entry(i, j)[0] = std::uint8_t(7 * i + trial);
                    grid.entry(i, j)[1] = shade_grid.entry(i, j)[1] = std::uint8_t(250 + 3 * j);
                    // The clamp keeps the shades climbing: the last entry would be 6 * 40 + 4 * 25
                    // = 340, which as a byte is 84.
                    shade_grid.entry(i, j)[2] = std::uint8_t(std::min(255, 6 * i + 4 * j));
                }
        }
        for (const base::simd::Level level : base::simd::runnable_levels()) {
            const std::string what =
                std::string(base::simd::level_name(level)) + ", trial " + std::to_string(trial);
            fx::detail::draw_uv_grid(level, grid, *fast, *texture);
            fx::reference::draw_uv_grid(grid, *reference, *texture);
            ASSERT_EQ(fast->bytes, reference->bytes) << "plain, " << what;
            // Both screens need the same noise, because the shaded mapper keeps their fourth
            // bytes. This draws from rng once per level, so the random grids of later trials
            // depend on how many levels the machine runs.
            for (std::size_t i = 0; i < fast->bytes.size(); ++i)
                fast->bytes[i] = reference->bytes[i] = std::uint8_t(rng());
            fx::detail::draw_uv_shade_grid(level, shade_grid, *fast, *texture);
            fx::reference::draw_uv_shade_grid(shade_grid, *reference, *texture);
            ASSERT_EQ(fast->bytes, reference->bytes) << "shaded, " << what;
        }
        // The default and the threaded forms choose the same version.
        fx::draw_uv_shade_grid(shade_grid, *fast, *texture, gfx::Strips(3));
        fx::reference::draw_uv_shade_grid(shade_grid, *reference, *texture);
        ASSERT_EQ(fast->bytes, reference->bytes) << "shaded on threads, trial " << trial;
    }
}

}  // namespace
