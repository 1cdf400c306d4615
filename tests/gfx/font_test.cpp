// The bitmap font: glyph indexing, transparent black, scaled cells.
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <cstring>
#include <string>
#include <vector>

#include "gfx/types.h"

namespace {

constexpr std::uint32_t kWhite = 0x00FFFFFF;

// A font of glyphs 3 wide and 2 high for the whole alphabet: in glyph k, pixel (i, j) is
// transparent where (i + j) is odd, else the value 0x10000 x (k + 1) + 16 j + i + 1.
gfx::Font test_font() {
    const int count = int(gfx::kFontAlphabet.size());
    formats::BmpImage image{.width = 3, .height = 2 * count + 1, .pixels = {}};  // one spare row
    image.pixels.resize(std::size_t(image.width) * image.height * 4, 0);
    for (int k = 0; k < count; ++k)
        for (int j = 0; j < 2; ++j)
            for (int i = 0; i < 3; ++i) {
                const std::uint32_t v = (i + j) % 2 ? 0 : 0x10000u * (k + 1) + 16 * j + i + 1;
                std::memcpy(image.row(2 * k + j) + i * 4, &v, 4);
            }
    return gfx::make_font(std::move(image), gfx::kFontAlphabet);
}

std::uint32_t glyph_pixel(int k, int i, int j) {
    return (i + j) % 2 ? 0 : 0x10000u * (k + 1) + 16 * j + i + 1;
}

std::uint32_t read(const gfx::Texture& t, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, t.at(x, y), 4);
    return v;
}

TEST(Font, GlyphTableOffsetsAndSizes) {
    const gfx::Font font = test_font();
    EXPECT_EQ(font.glyph_width, 3);
    EXPECT_EQ(font.glyph_height, 2);  // 47 rows / 23 characters, truncated
    EXPECT_EQ(font.glyph_bytes, 24u);
    EXPECT_EQ(font.glyph_table['a'], 0u);
    EXPECT_EQ(font.glyph_table['p'], 15u * 24);
    EXPECT_EQ(font.glyph_table['z'], 22u * 24);
    for (char c : {'q', 'v', 'x', ' ', 'A', '0', '!'})
        EXPECT_EQ(font.glyph_table[std::uint8_t(c)], gfx::kNoGlyph) << c;
}

TEST(Font, TextCellsScaleAndKeepTransparentPixels) {
    const gfx::Font font = test_font();
    struct Case {
        const char* text;
        std::uint8_t sx, sy;
    };
    for (const Case c : {Case{"dupa blada", 1, 1}, Case{"jamajka sun", 1, 4}, Case{"Ab1z", 2, 3},
                         Case{"", 1, 1}}) {
        auto texture = std::make_unique<gfx::Texture>();
        constexpr std::uint32_t kBackground = 0x00123456;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) std::memcpy(texture->at(x, y), &kBackground, 4);
        gfx::write_text(font, {.scale_x = c.sx, .scale_y = c.sy}, c.text, texture->at(5, 7), 256);
        const std::string text = c.text;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                std::uint32_t want = kBackground;
                const int cx = x - 5, cy = y - 7;
                const int cell = cx >= 0 ? cx / (3 * c.sx) : -1;
                if (cx >= 0 && cy >= 0 && cy < 2 * c.sy && cell < int(text.size())) {
                    const auto k = gfx::kFontAlphabet.find(text[cell]);
                    const int i = cx % (3 * c.sx) / c.sx, j = cy / c.sy;
                    if (k != std::string_view::npos && glyph_pixel(int(k), i, j) != 0)
                        want = glyph_pixel(int(k), i, j);
                }
                ASSERT_EQ(read(*texture, x, y), want) << '"' << c.text << "\" at " << x << "," << y;
            }
    }
}

}  // namespace
