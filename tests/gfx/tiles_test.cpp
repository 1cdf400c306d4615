// Reflected tiling, rectangle copies and clamped colour runs: stated sequences and values, and the
// fast loops equal to the plain ones on random inputs.
#include "gfx/tiles.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <vector>

namespace {

using Pixels = std::vector<std::uint8_t>;

// A tile whose pixel (column c, row r) carries c in blue and r in green.
Pixels coordinate_tile(int width, int height, int row_length) {
    // The row length counts pixels and may exceed the width; the pixels past the width stay zero.
    Pixels tile(std::size_t(row_length) * height * 4, 0);
    for (int r = 0; r < height; ++r)
        for (int c = 0; c < width; ++c) {
            // Coordinates are kept in one byte each, so a tile may have at most 256 columns and
            // rows before the values repeat.
            tile[(std::size_t(r) * row_length + c) * 4] = std::uint8_t(c);
            tile[(std::size_t(r) * row_length + c) * 4 + 1] = std::uint8_t(r);
        }
    return tile;
}

// Reads the blue byte of each pixel in row y. For output made from a coordinate tile, that is the
// source column each pixel came from. The rows of the output must follow each other without
// padding.
std::vector<int> columns_of_row(const Pixels& out, int width, int y) {
    std::vector<int> cols;
    for (int x = 0; x < width; ++x) cols.push_back(out[(std::size_t(y) * width + x) * 4]);
    return cols;
}

TEST(MirrorTile, ColumnAndRowSequences) {
    const Pixels tile = coordinate_tile(4, 4, 4);
    Pixels out(12 * 13 * 4);
    gfx::mirror_tile(tile.data(), out.data(), 4, 4, 4, 12, 13);
    // The end columns are not doubled at the turn, so a tile of 4 repeats every 2 * 4 - 2 = 6
    // pixels: 0 1 2 3 2 1. Twelve columns hold two such periods.
    const std::vector<int> expected = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1};
    for (int y = 0; y < 13; ++y) EXPECT_EQ(columns_of_row(out, 12, y), expected) << "row " << y;
    // Thirteen rows go one past two periods, so row 12 must start again at source row 0.
    const int rows[] = {0, 1, 2, 3, 2, 1, 0, 1, 2, 3, 2, 1, 0};
    for (int y = 0; y < 13; ++y) EXPECT_EQ(out[std::size_t(y) * 12 * 4 + 1], rows[y]) << y;
}

// The period here is 2 * 128 - 2 = 254, two short of the output width. Column 128 therefore shows
// 126, column 254 is back at 0, and column 255 already starts the next period with 1.
TEST(MirrorTile, Width128Over256Ends126To0Then1) {
    const Pixels tile = coordinate_tile(128, 1, 128);
    Pixels out(256 * 4);
    gfx::mirror_tile(tile.data(), out.data(), 128, 1, 128, 256, 1);
    const std::vector<int> cols = columns_of_row(out, 256, 0);
    for (int x = 0; x < 128; ++x) EXPECT_EQ(cols[x], x);
    for (int x = 128; x < 255; ++x) EXPECT_EQ(cols[x], 254 - x);
    EXPECT_EQ(cols[255], 1);
}

TEST(MirrorTile, QuarterPictureBecomesAMirroredWholeScreen) {
    Pixels quarter(160 * 100 * 4);
    std::mt19937 rng(7);
    for (auto& b : quarter) b = std::uint8_t(rng());
    Pixels out(320 * 200 * 4);
    gfx::mirror_tile(quarter.data(), out.data(), 160, 100, 160, 320, 200);
    // Returns the four bytes of one pixel as a vector, so that whole pixels are compared; w is the
    // row length of the picture in pixels.
    auto at = [&](const Pixels& p, int w, int x, int y) {
        Pixels v(4);
        std::memcpy(v.data(), &p[(std::size_t(y) * w + x) * 4], 4);
        return v;
    };
    for (int y = 0; y < 200; ++y) {
        // Rows 0..99, then 98 down to 0, then 1 (the middle rows are not repeated).
        const int sy = y < 100 ? y : (y < 199 ? 198 - y : 1);
        for (int x = 0; x < 320; ++x) {
            // Columns fold as the rows do: 159 shows 159, 160 shows 158, 318 shows 0 and 319 shows
            // 1.
            const int sx = x < 160 ? x : (x < 319 ? 318 - x : 1);
            ASSERT_EQ(at(out, 320, x, y), at(quarter, 160, sx, sy)) << x << "," << y;
        }
    }
}

TEST(MirrorTile, OneWideOrHighTileRepeatsItsOnlyColumnOrRow) {
    const Pixels tile = coordinate_tile(3, 3, 3);
    Pixels out(5 * 4 * 4);
    gfx::mirror_tile(tile.data(), out.data(), 1, 1, 3, 5, 4);
    for (std::size_t i = 0; i < out.size(); ++i) EXPECT_EQ(out[i], tile[i % 4]) << i;
}

TEST(MirrorTile, FastEqualsReferenceOnRandomInputs) {
    std::mt19937 rng(11);
    // Room for the largest tile the trials can draw: rows of up to 256 + 39 = 295 pixels, 256 of
    // them, make 75520 pixels of the 76800 here.
    Pixels source(256 * 300 * 4);
    for (auto& b : source) b = std::uint8_t(rng());
    for (int trial = 0; trial < 200; ++trial) {
        const std::uint8_t w = std::uint8_t(rng()), h = std::uint8_t(rng());
        // A width or height of 0 in the byte argument stands for 256, so the real size is needed
        // to choose a row length that is not shorter than the tile.
        const int real_w = w ? w : 256, real_h = h ? h : 256;
        const std::uint16_t row_length = std::uint16_t(real_w + rng() % 40);
        if (std::size_t(row_length) * real_h * 4 > source.size()) continue;
        // Both may come out as 0, so empty outputs are tried too, as are widths that end anywhere
        // within a period.
        const std::uint16_t width = std::uint16_t(rng() % 700), rows = std::uint16_t(rng() % 300);
        // Both buffers start with the same filler and end with four spare bytes. If only one of
        // the loops writes past the last pixel, the comparison fails there, and the spare bytes
        // also keep the buffers from being empty when the width or the row count is 0.
        Pixels fast(std::size_t(width) * rows * 4 + 4, 0xAB), plain = fast;
        gfx::mirror_tile(source.data(), fast.data(), w, h, row_length, width, rows);
        gfx::reference::mirror_tile(source.data(), plain.data(), w, h, row_length, width, rows);
        ASSERT_EQ(fast, plain) << int(w) << "x" << int(h) << " into " << width << "x" << rows;
    }
}

TEST(CopyRect, HeightZeroIsTwoHundredFiftySixRowsWidthZeroIsNothing) {
    Pixels source(4 * 300 * 4), target(8 * 300 * 4, 0);
    // The values run from 1 to 251 and are never 0, so a copied byte can be told from the zeros
    // the target starts with.
    for (std::size_t i = 0; i < source.size(); ++i) source[i] = std::uint8_t(i % 251 + 1);
    gfx::copy_rect(source.data(), target.data(), 3, 0, 4, 8);
    for (int y = 0; y < 300; ++y)
        for (int x = 0; x < 8; ++x)
            for (int b = 0; b < 4; ++b) {
                // Rows 256 to 299 and columns 3 to 7 must still be zero: the height 0 means
                // exactly 256 rows, and the gap between the width 3 and the target's row length 8
                // is left alone.
                const std::uint8_t want =
                    (y < 256 && x < 3) ? source[(std::size_t(y) * 4 + x) * 4 + b] : 0;
                ASSERT_EQ(target[(std::size_t(y) * 8 + x) * 4 + b], want) << x << "," << y;
            }
    // Unlike the height, a width of 0 is taken literally, so five rows of nothing leave the target
    // unchanged.
    Pixels untouched(target.size(), 0);
    gfx::copy_rect(source.data(), untouched.data(), 0, 5, 4, 8);
    EXPECT_EQ(untouched, Pixels(target.size(), 0));
}

TEST(CopyRect, FastEqualsReference) {
    std::mt19937 rng(3);
    Pixels source(300 * 256 * 4);
    for (auto& b : source) b = std::uint8_t(rng());
    for (int trial = 0; trial < 50; ++trial) {
        const std::uint8_t w = std::uint8_t(rng()), h = std::uint8_t(rng());
        // The two row lengths are drawn separately, so source and target usually advance by
        // different amounts. Neither is less than w, which keeps rows from overlapping; the
        // source's is at most 255 + 39 = 294, within the 300 * 256 pixels allotted.
        const std::uint16_t s = std::uint16_t(w + rng() % 40), d = std::uint16_t(w + rng() % 40);
        // 256 rows are enough for every height, including 0.
        Pixels fast(std::size_t(d) * 256 * 4, 0), plain = fast;
        gfx::copy_rect(source.data(), fast.data(), w, h, s, d);
        gfx::reference::copy_rect(source.data(), plain.data(), w, h, s, d);
        ASSERT_EQ(fast, plain);
    }
}

TEST(ColourRuns, StatedValues) {
    struct Case {
        const char* what;
        int op;  // 0 subtract, 1 add, 2 add keyed (key 0)
        std::uint32_t colour;
        // One pixel in memory order: blue, green, red, fourth byte.
        Pixels before, after;
    };
    // The colour's lowest byte acts on blue, the next on green, the third on red. Darkening by
    // 0x00102020 takes 32, 32 and 16 from 40, 10 and 200, which gives 8, 0 (held at the bottom)
    // and 184. Brightening 200 by 128 would be 328 and is held at 255. The key is compared with
    // all four bytes, so {0, 0, 0, 1} does not match key 0 and becomes {48, 48, 79, 1}.
    const Case cases[] = {
        {"darken", 0, 0x00102020, {40, 10, 200, 7}, {8, 0, 184, 7}},
        {"brighten", 1, 0x00808080, {200, 100, 0, 9}, {255, 228, 128, 9}},
        {"keyed: all four bytes zero stays black", 2, 0x004F3030, {0, 0, 0, 0}, {0, 0, 0, 0}},
        {"keyed: black with a fourth byte is brightened",
         2,
         0x004F3030,
         {0, 0, 0, 1},
         {48, 48, 79, 1}},
        {"keyed: others saturate", 2, 0x004F3030, {250, 10, 200, 0}, {255, 58, 255, 0}},
    };
    for (const Case& c : cases) {
        // The same pixel 64000 times, as over a whole screen.
        Pixels run, want;
        for (int i = 0; i < 64000; ++i) {
            run.insert(run.end(), c.before.begin(), c.before.end());
            want.insert(want.end(), c.after.begin(), c.after.end());
        }
        if (c.op == 0) gfx::subtract_colour_run(run.data(), 64000, c.colour);
        if (c.op == 1) gfx::add_colour_run(run.data(), 64000, c.colour);
        if (c.op == 2) gfx::add_colour_run_keyed(run.data(), 64000, c.colour, 0);
        EXPECT_EQ(run, want) << c.what;
    }
}

TEST(ColourRuns, FastEqualsReferenceAndStopsAtTheCount) {
    std::mt19937 rng(5);
    for (int trial = 0; trial < 100; ++trial) {
        // The count may be 0, and the colour uses all 32 bits, so the fourth byte is changed too,
        // unlike in the stated cases.
        const std::uint32_t count = rng() % 1000, colour = rng();
        // Three pixels more than the count are allocated to catch a loop that works in groups and
        // runs past the end.
        Pixels base((count + 3) * 4);
        for (auto& b : base) b = std::uint8_t(rng());
        for (int op = 0; op < 2; ++op) {
            Pixels fast = base, plain = base;
            if (op == 0) {
                gfx::subtract_colour_run(fast.data(), count, colour);
                gfx::reference::subtract_colour_run(plain.data(), count, colour);
            } else {
                gfx::add_colour_run(fast.data(), count, colour);
                gfx::reference::add_colour_run(plain.data(), count, colour);
            }
            ASSERT_EQ(fast, plain) << "count " << count;
            // The last 12 bytes are the three extra pixels. They are compared with the input
            // because equality with the plain loop would not show an overrun that both share.
            ASSERT_TRUE(std::equal(fast.end() - 12, fast.end(), base.end() - 12));
        }
    }
}

}  // namespace
