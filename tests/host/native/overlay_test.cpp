// The information overlay drawn over a picture: the panel darkened, the glyphs white, nothing
// outside the picture touched.
#include "host/native/overlay.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>
#include <vector>

namespace {

host::Picture grey_picture(int width, int height, std::uint8_t level) {
    host::Picture p;
    p.width = width;
    p.height = height;
    p.bgrx.assign(std::size_t(width) * std::size_t(height) * 4, level);
    return p;
}

std::uint32_t pixel(const host::Picture& p, int x, int y) {
    const std::uint8_t* b = &p.bgrx[(std::size_t(y) * std::size_t(p.width) + std::size_t(x)) * 4];
    return std::uint32_t(b[2]) << 16 | std::uint32_t(b[1]) << 8 | b[0];
}

TEST(Overlay, APanelOfDarkenedPixelsWithWhiteGlyphs) {
    host::Picture p = grey_picture(320, 200, 200);
    host::draw_overlay(p, {"tick 1", "ab"});
    // The panel: from (2, 2), 3 pixels round 6 characters of 6 by 2 lines of 10, the last cell's
    // and line's gap left out: 41 x 24.
    struct Case {
        int x, y;
        std::uint32_t colour;
    };
    const Case cases[] = {
        // clang-format off
        {1, 1, 0xC8C8C8},    // outside
        {2, 2, 0x323232},    // the panel's corner: a quarter of 200
        {42, 25, 0x323232},  // its far corner
        {43, 25, 0xC8C8C8},
        {42, 26, 0xC8C8C8},
        {5, 5, 0x323232},    // 't': its top row is the second pixel only
        {6, 5, 0xFFFFFF},
        {5, 7, 0xFFFFFF},    // its bar
        {13, 5, 0xFFFFFF},   // 'i': the dot
        {13, 6, 0x323232},
        {5, 15, 0x323232},   // 'a' on the second line begins two rows down
        {6, 17, 0xFFFFFF},
        // clang-format on
    };
    for (const Case& c : cases) EXPECT_EQ(pixel(p, c.x, c.y), c.colour) << c.x << "," << c.y;
    // The fourth bytes are left as they were.
    for (std::size_t i = 3; i < p.bgrx.size(); i += 4) ASSERT_EQ(p.bgrx[i], 200) << i;
}

TEST(Overlay, GlyphsForUpperCaseAndUnknownCharacters) {
    EXPECT_EQ(host::glyph_of('P'), host::glyph_of('p'));
    EXPECT_EQ(host::glyph_of('~'), host::glyph_of('?'));
    EXPECT_NE(host::glyph_of('1'), host::glyph_of('?'));
}

// A picture smaller than the panel gets the part that falls on it, and nothing past its end.
TEST(Overlay, WhatFallsOutsideThePictureIsLeftOut) {
    for (auto [w, h] : {std::pair{0, 0}, std::pair{1, 1}, std::pair{10, 3}, std::pair{3, 40}}) {
        host::Picture p = grey_picture(w, h, 100);
        p.bgrx.resize(p.bgrx.size() + 64, 7);  // a guard after the picture's last pixel
        host::draw_overlay(p, {"scene 20 text cloud", "tick 14841  3:32.02"});
        for (std::size_t i = std::size_t(w) * std::size_t(h) * 4; i < p.bgrx.size(); ++i)
            ASSERT_EQ(p.bgrx[i], 7) << w << "x" << h;
    }
    host::Picture empty = grey_picture(8, 8, 100);
    host::draw_overlay(empty, {});
    EXPECT_EQ(pixel(empty, 2, 2), 0x646464u) << "no lines, no panel";
}

}  // namespace
