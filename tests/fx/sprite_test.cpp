// The scaled sprite blitter: placement and clipping, the eight pixel operations, equality with the
// reference.
#include "fx/sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

#include "buffers.h"

namespace {

using fx::PixelOp;
using fx::SpriteParams;
using gfx::ScreenBuffer;
using gfx::Texture;

// Texel (column, row) holds blue = column, green = row, red = 1; the screen starts with red 0xEE,
// so a pixel was drawn exactly where its red is 1.
std::unique_ptr<Texture> coordinate_texture() {
    return testing_support::coordinate_texture(1, 0x99);
}

std::unique_ptr<ScreenBuffer> blank_screen() {
    return testing_support::filled<ScreenBuffer>(0xEE);
}

struct Box {
    int left, right, top, bottom;
};  // inclusive

std::optional<Box> drawn_box(const ScreenBuffer& s) {
    std::optional<Box> box;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (s.at(x, y)[2] != 1) continue;
            if (!box) box = Box{x, x, y, y};
            box->left = std::min(box->left, x), box->right = std::max(box->right, x);
            box->top = std::min(box->top, y), box->bottom = std::max(box->bottom, y);
        }
    return box;
}

TEST(ScaledSprite, PlacementAndClipping) {
    struct Case {
        const char* what;
        std::uint16_t zoom_x, zoom_y;
        std::int16_t cx, cy;
        std::optional<Box> box;
        int first_column, first_row;  // texel seen at the box's top-left pixel
    };
    const Case cases[] = {
        {"natural size, centred", 0x100, 0x100, 160, 100, Box{32, 288, 0, 198}, 0, 28},
        {"9 x 9 particle", 0x1F70, 0x1F70, 100, 50, Box{96, 104, 46, 54}, 0, 0},
        {"zoom 1 overflows the placement", 1, 1, 160, 100, std::nullopt, 0, 0},
        {"zoom 2 fills the clipped screen", 2, 2, 160, 100, Box{0, 318, 0, 198}, 126, 127},
        {"twice as large", 0x80, 0x80, 160, 100, Box{0, 318, 0, 198}, 48, 78},
        {"independent vertical zoom", 0x100, 0x200, 160, 100, Box{32, 288, 36, 164}, 0, 0},
        // Clipped edges start at (96 * 0x80) >> 8 = 48 and (70 * 0xC0) >> 8 = 52: each start
        // coordinate steps by its own axis's zoom.
        {"unequal zooms, left and top clipped", 0x80, 0xC0, 160, 100, Box{0, 318, 0, 198}, 48, 52},
        {"taller than wide, top clipped", 0x100, 0x80, 160, 100, Box{32, 288, 0, 198}, 0, 78},
        {"right edge stops at column 318", 0x100, 0x100, 300, 100, Box{172, 318, 0, 198}, 0, 28},
        {"bottom edge stops at row 198", 0x100, 0x100, 160, 150, Box{32, 288, 22, 198}, 0, 0},
        {"centre -100: left clipped", 0x100, 0x100, -100, 100, Box{0, 28, 0, 198}, 228, 28},
        {"centre -200: off screen", 0x100, 0x100, -200, 100, std::nullopt, 0, 0},
        {"below the screen", 0x100, 0x100, 160, 340, std::nullopt, 0, 0},
        {"right of the screen", 0x100, 0x100, 460, 100, std::nullopt, 0, 0},
    };
    auto tex = coordinate_texture();
    for (const auto& c : cases) {
        auto screen = blank_screen();
        SpriteParams p{c.zoom_x, c.zoom_y, c.cx, c.cy, 0, 0, PixelOp::kCopy};
        fx::draw_scaled_sprite(*tex, *screen, p);
        const auto box = drawn_box(*screen);
        ASSERT_EQ(box.has_value(), c.box.has_value()) << c.what;
        if (!box) {
            EXPECT_EQ(screen->bytes, blank_screen()->bytes) << c.what;
            continue;
        }
        EXPECT_EQ(box->left, c.box->left) << c.what;
        EXPECT_EQ(box->right, c.box->right) << c.what;
        EXPECT_EQ(box->top, c.box->top) << c.what;
        EXPECT_EQ(box->bottom, c.box->bottom) << c.what;
        EXPECT_EQ(screen->at(box->left, box->top)[0], c.first_column) << c.what;
        EXPECT_EQ(screen->at(box->left, box->top)[1], c.first_row) << c.what;
        for (int y = 0; y < 200; ++y) ASSERT_EQ(screen->at(319, y)[2], 0xEE) << c.what;
        for (int x = 0; x < 320; ++x) ASSERT_EQ(screen->at(x, 199)[2], 0xEE) << c.what;
    }
}

TEST(ScaledSprite, TexelsAlongARow) {
    auto tex = coordinate_texture();
    struct Case {
        const char* what;
        std::uint16_t zoom;
        std::int16_t cx;
        int x;
        int column;
    };
    const Case cases[] = {
        // Natural size: the 257th column shows texture column 0 again.
        {"natural, left edge", 0x100, 160, 32, 0},
        {"natural, column 287", 0x100, 160, 287, 255},
        {"natural, right edge wraps", 0x100, 160, 288, 0},
        {"centre -100, column 27", 0x100, -100, 27, 255},
        {"centre -100, column 28 wraps", 0x100, -100, 28, 0},
        // Zoom 0x1F70 steps 31 or 32 texels a pixel.
        {"particle, 2nd", 0x1F70, 100, 97, 31},
        {"particle, 3rd", 0x1F70, 100, 98, 62},
        {"particle, 4th", 0x1F70, 100, 99, 94},
        {"particle, 9th", 0x1F70, 100, 104, 251},
    };
    for (const auto& c : cases) {
        auto screen = blank_screen();
        SpriteParams p{c.zoom, c.zoom, c.cx, 100, 0, 0, PixelOp::kCopy};
        fx::draw_scaled_sprite(*tex, *screen, p);
        EXPECT_EQ(screen->at(c.x, 100)[0], c.column) << c.what;
    }
}

TEST(ScaledSprite, ZoomZeroIsRepairedToOneAndDrawsNothing) {
    auto tex = coordinate_texture();
    auto screen = blank_screen();
    SpriteParams p{0, 0, 160, 100, 0, 0, PixelOp::kCopy};
    fx::draw_scaled_sprite(*tex, *screen, p);
    EXPECT_EQ(p.zoom_x, 1);
    EXPECT_EQ(p.zoom_y, 1);
    EXPECT_FALSE(drawn_box(*screen).has_value());
}

TEST(ScaledSprite, PixelOperations) {
    struct Bgr {
        int b, g, r;
    };
    struct Case {
        const char* what;
        PixelOp op;
        Bgr texel;
        int texel_fourth;
        Bgr screen;
        std::uint32_t key;
        std::uint8_t weight;
        Bgr expected;
    };
    const Case cases[] = {
        {"copy", PixelOp::kCopy, {10, 20, 30}, 0, {200, 200, 200}, 0, 0, {10, 20, 30}},
        {"copy ignores the key", PixelOp::kCopy, {0, 0, 0}, 0, {200, 200, 200}, 0, 0, {0, 0, 0}},
        {"copy keyed, fourth byte not compared",
         PixelOp::kCopyKeyed,
         {0, 0, 0},
         255,
         {200, 201, 202},
         0,
         0,
         {200, 201, 202}},
        {"copy keyed, near black is drawn",
         PixelOp::kCopyKeyed,
         {0, 0, 1},
         0,
         {200, 200, 200},
         0,
         0,
         {0, 0, 1}},
        {"add saturates", PixelOp::kAdd, {100, 100, 100}, 0, {200, 50, 155}, 0, 0, {255, 150, 255}},
        {"add keyed, key colour",
         PixelOp::kAddKeyed,
         {1, 2, 3},
         0,
         {9, 9, 9},
         0x030201,
         0,
         {9, 9, 9}},
        {"add keyed, other colour",
         PixelOp::kAddKeyed,
         {1, 2, 3},
         0,
         {9, 9, 9},
         0x010203,
         0,
         {10, 11, 12}},
        {"sub saturates", PixelOp::kSub, {100, 100, 100}, 0, {50, 200, 100}, 0, 0, {0, 100, 0}},
        {"sub keyed, key colour",
         PixelOp::kSubKeyed,
         {16, 32, 48},
         7,
         {90, 90, 90},
         0x302010,
         0,
         {90, 90, 90}},
        {"sub keyed, other colour",
         PixelOp::kSubKeyed,
         {16, 32, 48},
         7,
         {90, 90, 90},
         0,
         0,
         {74, 58, 42}},
        {"blend w 0 loses a step",
         PixelOp::kBlend,
         {200, 200, 200},
         0,
         {255, 1, 128},
         0,
         0,
         {254, 0, 127}},
        {"blend w 255 stops at 254",
         PixelOp::kBlend,
         {255, 255, 255},
         0,
         {0, 0, 0},
         0,
         255,
         {254, 254, 254}},
        {"blend w 128", PixelOp::kBlend, {200, 0, 255}, 0, {100, 255, 0}, 0, 128, {149, 126, 127}},
        {"blend keyed, key colour",
         PixelOp::kBlendKeyed,
         {0, 0, 0},
         0,
         {100, 100, 100},
         0,
         128,
         {100, 100, 100}},
        {"blend keyed, other colour",
         PixelOp::kBlendKeyed,
         {200, 0, 255},
         0,
         {100, 255, 0},
         0,
         128,
         {149, 126, 127}},
    };
    for (const auto& c : cases) {
        auto tex = std::make_unique<Texture>();
        for (int i = 0; i < 65536; ++i) {
            std::uint8_t* t = tex->bytes.data() + i * 4;
            t[0] = std::uint8_t(c.texel.b), t[1] = std::uint8_t(c.texel.g);
            t[2] = std::uint8_t(c.texel.r), t[3] = std::uint8_t(c.texel_fourth);
        }
        auto screen = std::make_unique<ScreenBuffer>();
        for (int i = 0; i < 64000; ++i) {
            std::uint8_t* s = screen->bytes.data() + i * 4;
            s[0] = std::uint8_t(c.screen.b), s[1] = std::uint8_t(c.screen.g);
            s[2] = std::uint8_t(c.screen.r), s[3] = 0x5A;
        }
        SpriteParams p{0x100, 0x100, 160, 100, c.key, c.weight, c.op};
        fx::draw_scaled_sprite(*tex, *screen, p);
        // Pixels 100 and 101 of a row: one from the four-pixel loop, one from the remainder.
        for (int x : {100, 101, 287}) {
            const std::uint8_t* s = screen->at(x, 100);
            EXPECT_EQ(s[0], c.expected.b) << c.what << " x " << x;
            EXPECT_EQ(s[1], c.expected.g) << c.what << " x " << x;
            EXPECT_EQ(s[2], c.expected.r) << c.what << " x " << x;
            EXPECT_EQ(s[3], 0x5A) << c.what << ": fourth byte";
        }
    }
}

TEST(ScaledSprite, EqualsReferenceOnRandomInputs) {
    std::mt19937 rng(7);
    // Few colour levels, so that key colours occur often.
    auto tex = std::make_unique<Texture>();
    for (auto& b : tex->bytes) b = std::uint8_t((rng() % 3) * 127);
    auto base = std::make_unique<ScreenBuffer>();
    for (auto& b : base->bytes) b = std::uint8_t(rng());
    struct Placement {
        std::uint16_t zx, zy;
        std::int16_t cx, cy;
    };
    const Placement placements[] = {{0x100, 0x100, 160, 100}, {0x131, 0x131, 190, 120},
                                    {0x1F70, 0x1F70, 3, 197}, {0x80, 0x93, -37, 250},
                                    {0x180, 0x7F, 60, 40},    {2, 3, 0, 0},
                                    {0x2FF, 0x101, 317, -20}, {0x100, 0x100, -100, -50}};
    for (int op = 0; op < 8; ++op)
        for (const auto& pl : placements) {
            const std::uint32_t key = (rng() % 2) ? 0 : 0x7F7F00;
            SpriteParams a{pl.zx, pl.zy, pl.cx, pl.cy, key, std::uint8_t(rng()), PixelOp(op)};
            SpriteParams b = a;
            auto fast = std::make_unique<ScreenBuffer>(*base),
                 slow = std::make_unique<ScreenBuffer>(*base);
            fx::draw_scaled_sprite(*tex, *fast, a);
            fx::reference::draw_scaled_sprite(*tex, *slow, b);
            EXPECT_EQ(fast->bytes, slow->bytes) << "op " << op << " zoom " << pl.zx << "x" << pl.zy
                                                << " at " << pl.cx << "," << pl.cy;
        }
}

}  // namespace
