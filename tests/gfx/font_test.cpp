// The bitmap font: glyph indexing, transparent black, scaled cells.
#include "gfx/font.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cstring>
#include <memory>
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
                // Glyphs are stacked downwards, glyph k on rows 2k and 2k + 1. Visible pixels all
                // differ, so a wrong glyph, row or column shows up: glyph 3, pixel (2, 0) is
                // 0x40003.
                const std::uint32_t v = (i + j) % 2 ? 0 : 0x10000u * (k + 1) + 16 * j + i + 1;
                std::memcpy(image.row(2 * k + j) + i * 4, &v, 4);
            }
    return gfx::make_font(std::move(image), gfx::kFontAlphabet);
}

// Works out again the value test_font stored, for the expected picture; the two formulas must
// change together.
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
    // The alphabet leaves out q, v and x, so z is character 22 rather than 25.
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
    // A character without a glyph still takes up a cell: in "Ab1z" the A and the 1 leave gaps and
    // z stands in the fourth cell.
    for (const Case c : {Case{"dupa blada", 1, 1}, Case{"jamajka sun", 1, 4}, Case{"Ab1z", 2, 3},
                         Case{"", 1, 1}}) {
        auto texture = std::make_unique<gfx::Texture>();
        // Differs from zero and from every glyph value, so a transparent pixel painted black
        // cannot pass for one left alone.
        constexpr std::uint32_t kBackground = 0x00123456;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) std::memcpy(texture->at(x, y), &kBackground, 4);
        gfx::write_text(font, {.scale_x = c.sx, .scale_y = c.sy}, c.text, *texture, 5, 7);
        const std::string text = c.text;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                // Works backwards from the screen pixel to the glyph pixel. For "Ab1z" at scale 2
                // x 3, pixel (14, 11) has cx 9 and cy 4: cell 9 / 6 = 1, the b, then i = 3 / 2 = 1
                // and j = 4 / 3 = 1, so 0x20012 is expected.
                std::uint32_t want = kBackground;
                const int cx = x - 5, cy = y - 7;
                // Division truncates towards zero, so without the -1 a pixel just left of the text
                // would count as cell 0.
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

// Text partly or wholly outside the texture draws what falls inside and nothing past its edges,
// however large the font: the bytes after the texture stay as they were.
TEST(Font, TextIsClippedToItsTexture) {
    // The guard bytes lie behind the texture, so a write past its last row lands in them; 65536
    // bytes are 64 more rows of 1024.
    struct Guarded {
        gfx::Texture texture;
        std::array<std::uint8_t, 65536> after;
    };
    // Every glyph pixel drawn (none is the key colour): glyphs W x 1.
    const auto solid_font = [](int width) {
        formats::BmpImage image{.width = width, .height = 23, .pixels = {}};
        image.pixels.assign(std::size_t(width) * 23 * 4, 0x11);
        return gfx::make_font(std::move(image), gfx::kFontAlphabet);
    };
    struct Case {
        const char* what;
        int glyph_width;
        std::uint8_t sx, sy;
        int x, y;
    };
    // Each case leaves a different part visible. In the first, cells 30 wide start at column 40,
    // so seven fit whole and the eighth shows 6 columns. In the third, rows start at -2, so only
    // the last of the three scaled rows is seen.
    const Case cases[] = {
        {"past the right edge", 30, 1, 4, 40, 96},
        {"past the bottom", 3, 2, 0, 10, 250},  // scale 0 is 256 rows a glyph row
        {"left of and above the texture", 5, 3, 3, -7, -2},
        {"the 16384-wide font of the report", 16384, 1, 4, 40, 96},
        {"wholly outside", 4, 1, 1, 300, 300},
    };
    for (const Case& c : cases) {
        const gfx::Font font = solid_font(c.glyph_width);
        auto guarded = std::make_unique<Guarded>();
        guarded->after.fill(0xEE);
        const std::string text = "jamajka sun";
        gfx::write_text(font, {.scale_x = c.sx, .scale_y = c.sy}, text, guarded->texture, c.x, c.y);
        const std::int64_t sx = c.sx ? c.sx : 256, sy = c.sy ? c.sy : 256;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x) {
                const std::int64_t cx = x - c.x, cy = y - c.y;
                const std::int64_t cell = cx >= 0 ? cx / (sx * c.glyph_width) : -1;
                // The glyphs are one row high, so sy alone bounds the height. Of the characters in
                // this text only the space has no glyph, so no alphabet lookup is needed.
                const bool drawn = cx >= 0 && cy >= 0 && cy < sy &&
                                   cell < std::int64_t(text.size()) &&
                                   text[std::size_t(cell)] != ' ';
                ASSERT_EQ(read(guarded->texture, x, y), drawn ? 0x11111111u : 0u)
                    << c.what << " at " << x << "," << y;
            }
        // The loop above sees only the texture's own pixels; this catches writes beyond them, as
        // 0xEE differs from the glyph byte 0x11.
        EXPECT_TRUE(std::all_of(guarded->after.begin(), guarded->after.end(), [](std::uint8_t b) {
            return b == 0xEE;
        })) << c.what;
    }
}

}  // namespace
