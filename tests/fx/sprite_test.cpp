// The scaled sprite blitter: placement and clipping, the eight pixel operations, equality with the
// reference.
#include "fx/sprite.h"

#include <gtest/gtest.h>

#include <memory>
#include <optional>
#include <random>

#include "base/simd.h"
#include "buffers.h"

namespace {

using fx::PixelOp;
using fx::SpriteParams;
using gfx::ScreenBuffer;
using gfx::Texture;
using testing_support::random_buffer;

// Texel (column, row) holds blue = column, green = row, red = 1; the screen starts with red 0xEE,
// so a pixel was drawn exactly where its red is 1.
std::unique_ptr<Texture> coordinate_texture() {
    return testing_support::coordinate_texture(1, 0x99);
}

// Only the red byte can tell drawn from blank: texture columns and rows run to 255, so a drawn
// blue or green can itself be 0xEE (238).
std::unique_ptr<ScreenBuffer> blank_screen() {
    return testing_support::filled<ScreenBuffer>(0xEE);
}

struct Box {
    int left, right, top, bottom;
};  // inclusive

// Returns the smallest box around the drawn pixels, or nullopt if there are none. It doesn't check
// that the box is filled.
std::optional<Box> drawn_box(const ScreenBuffer& s) {
    std::optional<Box> box;
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            if (s.at(x, y)[2] != 1) continue;
            // The first hit starts the box as a single pixel, so the minimum and maximum below
            // always work on real coordinates.
            if (!box) box = Box{x, x, y, y};
            box->left = std::min(box->left, x), box->right = std::max(box->right, x);
            box->top = std::min(box->top, y), box->bottom = std::max(box->bottom, y);
        }
    return box;
}

TEST(ScaledSprite, PlacementAndClipping) {
    struct Case {
        const char* what;
        // Zooms are texels per screen pixel in 1/256 steps: 0x100 is natural size, and larger
        // values shrink the sprite.
        std::uint16_t zoom_x, zoom_y;
        std::int16_t cx, cy;
        std::optional<Box> box;
        int first_column, first_row;  // texel seen at the box's top-left pixel
    };
    // The sprite reaches 0x8000 / zoom pixels, rounded down, to each side of its centre, both ends
    // included. Zoom 0x100 gives 128, so columns 32 to 288, which is 257 of them; zoom 0x1F70
    // gives 32768 / 8048 = 4, so 9. Zoom 1 gives 32768, one more than a signed 16-bit value holds.
    // What clipping cuts off at the left or top moves the first texel on: centre -100 starts at
    // column -228 and so at texel 228.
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
        // Must stop the test on a mismatch, because the checks below read both boxes.
        ASSERT_EQ(box.has_value(), c.box.has_value()) << c.what;
        if (!box) {
            // Compares every byte with a fresh blank screen, so even a change that keeps red at
            // 0xEE would be caught.
            EXPECT_EQ(screen->bytes, blank_screen()->bytes) << c.what;
            continue;
        }
        EXPECT_EQ(box->left, c.box->left) << c.what;
        EXPECT_EQ(box->right, c.box->right) << c.what;
        EXPECT_EQ(box->top, c.box->top) << c.what;
        EXPECT_EQ(box->bottom, c.box->bottom) << c.what;
        // Blue holds the texel's column and green its row, so these two lines check where the
        // mapping starts after clipping.
        EXPECT_EQ(screen->at(box->left, box->top)[0], c.first_column) << c.what;
        EXPECT_EQ(screen->at(box->left, box->top)[1], c.first_row) << c.what;
        // Column 319 and row 199 stay blank in every case, including those where the sprite would
        // cover them.
        for (int y = 0; y < 200; ++y) ASSERT_EQ(screen->at(319, y)[2], 0xEE) << c.what;
        for (int x = 0; x < 320; ++x) ASSERT_EQ(screen->at(x, 199)[2], 0xEE) << c.what;
    }
}

// Pixel n counted from the sprite's unclipped left edge shows texel (n * zoom) >> 8, modulo 256.
// For the particle, n = 3 gives 24144 >> 8 = 94 and n = 8 gives 64384 >> 8 = 251. With centre -100
// the edge is at -228, so column 28 is n = 256 and wraps to texel 0.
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
        // Row 100 is the vertical centre in every case, so it is drawn whatever the zoom.
        EXPECT_EQ(screen->at(c.x, 100)[0], c.column) << c.what;
    }
}

// The half size 0x8000 / zoom has no value for zoom 0, so the call changes the caller's zoom to 1.
// The result then overflows as in the placement table, and nothing appears.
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
        // Blue is the key's lowest byte, so the texel {1, 2, 3} matches 0x030201 and not 0x010203.
        std::uint32_t key;
        std::uint8_t weight;
        Bgr expected;
    };
    // The blend rows fit (texel * w + screen * (255 - w)) >> 8. The two weights add up to 255
    // while the shift divides by 256, which is why weight 0 still darkens the screen: 128 * 255 >>
    // 8 = 127. With weight 128, texel 200 over screen 100 gives (25600 + 12700) >> 8 = 149.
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
        // The whole texture holds one colour, so the expected result doesn't depend on which texel
        // a pixel fetches.
        for (int i = 0; i < 65536; ++i) {
            std::uint8_t* t = tex->bytes.data() + i * 4;
            t[0] = std::uint8_t(c.texel.b), t[1] = std::uint8_t(c.texel.g);
            t[2] = std::uint8_t(c.texel.r), t[3] = std::uint8_t(c.texel_fourth);
        }
        auto screen = std::make_unique<ScreenBuffer>();
        for (int i = 0; i < 64000; ++i) {
            std::uint8_t* s = screen->bytes.data() + i * 4;
            s[0] = std::uint8_t(c.screen.b), s[1] = std::uint8_t(c.screen.g);
            // The fourth byte gets a value of its own, so the check below can show that no
            // operation writes it, whatever the texel's fourth byte is.
            s[2] = std::uint8_t(c.screen.r), s[3] = 0x5A;
        }
        // At natural size around column 160 the sprite covers columns 32 to 288, which includes
        // the three columns checked.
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

// Few colour levels, so that key colours occur often.
std::unique_ptr<Texture> few_levels(std::mt19937& rng) {
    auto tex = std::make_unique<Texture>();
    // Bytes are 0, 127 or 254. With three levels in each of three colour bytes, about one texel in
    // 27 equals a given key such as 0 or 0x7F7F00, so keyed operations both skip and draw within
    // short runs of pixels.
    for (auto& b : tex->bytes) b = std::uint8_t((rng() % 3) * 127);
    return tex;
}

// The fields stand in the order in which SpriteParams begins, zooms first and then the centre.
struct SpritePlacement {
    std::uint16_t zx, zy;
    std::int16_t cx, cy;
};
// Widths of every remainder of the wide loops' steps, clipped at every edge, magnified and
// shrunk, a zoom whose last column wraps back to texel 0, and the particles' 9 x 9.
const SpritePlacement kPlacements[] = {
    {0x100, 0x100, 160, 100}, {0x131, 0x131, 190, 120},  {0x1F70, 0x1F70, 3, 197},
    {0x80, 0x93, -37, 250},   {0x180, 0x7F, 60, 40},     {2, 3, 0, 0},
    {0x2FF, 0x101, 317, -20}, {0x100, 0x100, -100, -50}, {0x17E, 0x17E, 60, 40},
    {0x1A3, 0x121, 161, 99},  {0x10B, 0xF5, 7, 150}};

TEST(ScaledSprite, EveryLevelEqualsReferenceOnRandomInputs) {
    std::mt19937 rng(7);
    auto tex = few_levels(rng);
    auto base = random_buffer<ScreenBuffer>(rng);
    for (base::simd::Level level : base::simd::runnable_levels())
        for (int op = 0; op < 8; ++op)
            for (const auto& pl : kPlacements) {
                // 0x7F7F00 means blue 0, green 127 and red 127, a colour few_levels can produce; a
                // key with any other byte value would never match.
                const std::uint32_t key = (rng() % 2) ? 0 : 0x7F7F00;
                SpriteParams a{pl.zx, pl.zy, pl.cx, pl.cy, key, std::uint8_t(rng()), PixelOp(op)};
                // Every call gets its own parameters, because drawing can write to them, as it
                // does when it repairs a zoom of 0.
                SpriteParams b = a, chosen = a;
                auto fast = std::make_unique<ScreenBuffer>(*base),
                     slow = std::make_unique<ScreenBuffer>(*base),
                     picked = std::make_unique<ScreenBuffer>(*base);
                fx::detail::draw_scaled_sprite(level, *tex, *fast, a);
                fx::reference::draw_scaled_sprite(*tex, *slow, b);
                // The public function picks the level itself, so this third picture covers that
                // choice as well as the loops tested by name.
                fx::draw_scaled_sprite(*tex, *picked, chosen);
                ASSERT_EQ(fast->bytes, slow->bytes)
                    << base::simd::level_name(level) << " op " << op << " zoom " << pl.zx << "x"
                    << pl.zy << " at " << pl.cx << "," << pl.cy;
                ASSERT_EQ(picked->bytes, slow->bytes) << "chosen level, op " << op;
            }
}

// ---- draw_turned_sprite ----------------------------------------------------------------------

TEST(TurnedSprite, EveryLevelEqualsTurningIntoScratchThenTheSprite) {
    std::mt19937 rng(8);
    auto source = few_levels(rng);
    auto scratch = few_levels(rng);  // shows where the rectangle does not reach
    auto base = random_buffer<ScreenBuffer>(rng);
    struct Rectangle {
        const char* what;
        int x, y;
        // One pivot serves both axes, while offset is for x only; the y offset is drawn at random
        // below.
        std::int16_t width, height, pivot, offset;
    };
    // "Rows wrapping" starts at column 200 and is 100 wide, so each row runs past column 255 into
    // the start of the next texture row. "Last rows" ends exactly at row 255. "Too many rows"
    // would need rows 10 to 259, so nothing is turned and the sprite shows what scratch already
    // held.
    const Rectangle rectangles[] = {
        {"whole texture", 0, 0, 256, 256, 128, 0},
        {"middle square", 64, 64, 128, 128, 64, 64},
        {"small corner", 0, 0, 32, 32, 32, 32},
        {"rows wrapping into the next", 200, 30, 100, 50, 17, -9},
        {"last rows of the texture", 10, 250, 240, 6, 3, 100},
        {"one texel", 255, 255, 1, 1, 0, 0},
        {"too many rows: nothing turned", 0, 10, 256, 250, 128, 0},
    };
    for (base::simd::Level level : base::simd::runnable_levels())
        for (const Rectangle& r : rectangles)
            for (int op = 0; op < 8; ++op)
                for (const auto& pl : kPlacements) {
                    fx::RotationParams turn{r.pivot,
                                            r.pivot,
                                            std::int16_t(rng()),
                                            r.offset,
                                            std::int16_t(int(rng() % 64) - 32),
                                            std::int16_t(128 + rng() % 384),
                                            std::int16_t(128 + rng() % 384),
                                            r.width,
                                            r.height,
                                            256};
                    // Taken before either call, because the turn counts its height down to 0.
                    fx::RotationParams turn_ref = turn;
                    const std::uint32_t key = (rng() % 2) ? 0 : 0x7F7F00;
                    SpriteParams a{pl.zx,      pl.zy, pl.cx, pl.cy, key, std::uint8_t(rng()),
                                   PixelOp(op)};
                    SpriteParams b = a;
                    auto fast = std::make_unique<ScreenBuffer>(*base),
                         slow = std::make_unique<ScreenBuffer>(*base);
                    // Neither call may leave a change in scratch. This also lets the loop use one
                    // scratch texture throughout, as no case alters the input of the next.
                    const auto scratch_before = scratch->bytes;
                    fx::detail::draw_turned_sprite(level, *source, *scratch, r.x, r.y, turn, *fast,
                                                   a);
                    fx::reference::draw_turned_sprite(*source, *scratch, r.x, r.y, turn_ref, *slow,
                                                      b);
                    ASSERT_EQ(fast->bytes, slow->bytes)
                        << base::simd::level_name(level) << " " << r.what << " op " << op
                        << " zoom " << pl.zx << "x" << pl.zy << " at " << pl.cx << "," << pl.cy
                        << " angle " << turn_ref.angle;
                    ASSERT_EQ(scratch->bytes, scratch_before) << r.what;
                    ASSERT_EQ(turn.height, 0) << "the row counter is left 0, " << r.what;
                    // Drawing may write to the caller's zoom, so the fast path must leave the same
                    // value there as the reference.
                    ASSERT_EQ(a.zoom_x, b.zoom_x);
                }
}

// Keyed copies skip what lies outside the texels that are not the key: sources that are the key
// but for a block (the logo's way), a texel at an edge, the two far corners, or nowhere.
TEST(TurnedSprite, SourcesMostlyKeyEqualTheCallsInOrder) {
    std::mt19937 rng(11);
    struct Source {
        const char* what;
        int row0, row1, col0, col1;  // the texels drawn in colour, inclusive; row0 < 0: none
        // Draws the texels (0, 0) and (255, 255) only. The area around them is then the whole
        // texture although almost all of it is key.
        bool corners;
    };
    const Source kinds[] = {{"a block", 99, 149, 67, 192, false},
                            {"one texel at the right edge", 0, 0, 255, 255, false},
                            {"one texel at the bottom edge", 255, 255, 3, 3, false},
                            {"the far corners", -1, -1, 0, 0, true},
                            {"all key", -1, -1, 0, 0, false}};
    auto scratch = few_levels(rng);
    auto base = random_buffer<ScreenBuffer>(rng);
    for (const Source& kind : kinds) {
        auto source = testing_support::filled<Texture>(0);
        for (int r = 0; r < 256; ++r)
            for (int c = 0; c < 256; ++c) {
                const bool drawn = (kind.row0 >= 0 && r >= kind.row0 && r <= kind.row1 &&
                                    c >= kind.col0 && c <= kind.col1) ||
                                   (kind.corners && ((r == 0 && c == 0) || (r == 255 && c == 255)));
                std::uint8_t* t = source->bytes.data() + (r * 256 + c) * 4;
                // Blue is at least 1 for a drawn texel, so it can't equal the key 0 even when its
                // green and red come out as 0.
                t[0] = drawn ? std::uint8_t(1 + rng() % 255) : 0, t[1] = std::uint8_t(rng() % 2);
                // The fourth byte is random for key texels too. Keyed copies compare only the
                // three colour bytes, so a search for drawn texels must ignore it as well.
                t[2] = drawn ? std::uint8_t(rng()) : 0, t[3] = std::uint8_t(rng());
                // Green was set at random above for every texel; clearing it makes the colour of
                // an undrawn texel exactly the key.
                if (!drawn) t[1] = 0;
            }
        for (base::simd::Level level : base::simd::runnable_levels())
            for (int trial = 0; trial < 12; ++trial) {
                // Runs from 100 to 499, so with 256 as natural size the picture is sometimes
                // magnified and sometimes shrunk.
                const std::uint16_t zoom = std::uint16_t(100 + rng() % 400);
                fx::RotationParams turn{128, 128, std::int16_t(rng()), 0, 0, 256, 256, 256,
                                        256, 256};
                fx::RotationParams turn_ref = turn;
                SpriteParams a{zoom, zoom, std::int16_t(rng() % 320), std::int16_t(rng() % 200),
                               0,    0,    PixelOp::kCopyKeyed};
                SpriteParams b = a;
                auto fast = std::make_unique<ScreenBuffer>(*base),
                     slow = std::make_unique<ScreenBuffer>(*base);
                fx::detail::draw_turned_sprite(level, *source, *scratch, 0, 0, turn, *fast, a);
                fx::reference::draw_turned_sprite(*source, *scratch, 0, 0, turn_ref, *slow, b);
                ASSERT_EQ(fast->bytes, slow->bytes)
                    << base::simd::level_name(level) << " " << kind.what << " trial " << trial;
                // The same source under and over a picture of few levels, as a stack.
                std::vector<fx::TurnedSprite> stack(3);
                for (std::size_t i = 0; i < stack.size(); ++i) {
                    // The middle picture is the same texture that is passed as scratch, so the
                    // stack also covers a source and scratch that share their memory.
                    stack[i].source = i == 1 ? scratch.get() : source.get();
                    stack[i].rotation = turn_ref;
                    // turn_ref has already been through a draw call, which uses height as its
                    // counter, so the full height is set again.
                    stack[i].rotation.height = 256;
                    stack[i].rotation.angle = std::int16_t(rng());
                    stack[i].params = {
                        std::uint16_t(zoom + 40 * i), zoom, std::int16_t(rng() % 320),
                        std::int16_t(rng() % 200),    0,    0,
                        PixelOp::kCopyKeyed};
                }
                // Copied before the fast call changes the stack, so both calls begin with equal
                // heights and zooms.
                std::vector<fx::TurnedSprite> slow_stack = stack;
                auto fast_all = std::make_unique<ScreenBuffer>(*base),
                     slow_all = std::make_unique<ScreenBuffer>(*base);
                fx::detail::draw_turned_sprite_stack(level, stack, *scratch, *fast_all);
                fx::reference::draw_turned_sprite_stack(slow_stack, *scratch, *slow_all);
                ASSERT_EQ(fast_all->bytes, slow_all->bytes)
                    << base::simd::level_name(level) << " stack, " << kind.what << " trial "
                    << trial;
            }
    }
}

TEST(TurnedSprite, RectangleRowsMustLie256Apart) {
    auto source = testing_support::filled<Texture>(1),
         scratch = testing_support::filled<Texture>(0);
    auto screen = blank_screen();
    SpriteParams p{0x100, 0x100, 160, 100, 0, 0, PixelOp::kCopy};
    for (std::int16_t stride : {255, 257}) {
        // A 16 x 16 rectangle at the corner would fit the texture with either stride, so the
        // stride alone causes the exception.
        fx::RotationParams turn{8, 8, 0, 0, 0, 256, 256, 16, 16, stride};
        EXPECT_THROW(fx::draw_turned_sprite(*source, *scratch, 0, 0, turn, *screen, p),
                     std::invalid_argument)
            << stride;
    }
    fx::RotationParams wide{8, 8, 0, 0, 0, 256, 256, 0, 16, 256};  // 0 stands for 65536
    EXPECT_THROW(fx::draw_turned_sprite(*source, *scratch, 0, 0, wide, *screen, p),
                 std::invalid_argument);
    // The rejected calls must leave the screen as it was, so the check has to come before any
    // pixel is drawn.
    EXPECT_EQ(screen->bytes, blank_screen()->bytes);
}

// A stack of keyed copies drawn from the top down equals the calls in order: pictures that
// overlap, with keys often hit so that earlier pictures show through, turned or not, clipped,
// drawn whole and in bands.
TEST(TurnedSpriteStack, EveryLevelEqualsTheCallsInOrder) {
    std::mt19937 rng(9);
    std::unique_ptr<Texture> sources[] = {few_levels(rng), few_levels(rng), few_levels(rng)};
    auto scratch = few_levels(rng);
    auto base = random_buffer<ScreenBuffer>(rng);
    // A band runs from its first row up to but not including its second. Both splits cover the 200
    // rows exactly once: the first in one piece followed by two empty bands, which must draw
    // nothing, the second cut at rows 37 and 120.
    const fx::ScreenBand bands[][3] = {{{0, 200}, {200, 200}, {200, 200}},
                                       {{0, 37}, {37, 120}, {120, 200}}};
    for (base::simd::Level level : base::simd::runnable_levels())
        for (int trial = 0; trial < 60; ++trial) {
            std::vector<fx::TurnedSprite> stack(1 + rng() % 7);
            for (fx::TurnedSprite& s : stack) {
                const auto& pl = kPlacements[rng() % std::size(kPlacements)];
                // About two pictures in three use the whole texture; the others turn a random
                // rectangle that may run past the texture's last row, in which case nothing is
                // turned.
                const bool whole = rng() % 3 != 0;
                const std::int16_t size = whole ? 256 : std::int16_t(1 + rng() % 256);
                s.source = sources[rng() % 3].get();
                s.x = whole ? 0 : int(rng() % 256);
                s.y = whole ? 0 : int(rng() % 256);
                s.rotation = {std::int16_t(rng() % 256),
                              std::int16_t(rng() % 256),
                              std::int16_t(rng()),
                              std::int16_t(int(rng() % 64) - 32),
                              std::int16_t(int(rng() % 64) - 32),
                              std::int16_t(128 + rng() % 384),
                              std::int16_t(128 + rng() % 384),
                              size,
                              std::int16_t(whole ? 256 : 1 + rng() % 256),
                              256};
                // Near the photo wall's placements too: large pictures side by side.
                if (rng() % 2)
                    s.params = {std::uint16_t(280 + rng() % 150), std::uint16_t(280 + rng() % 150),
                                std::int16_t(rng() % 320), std::int16_t(rng() % 200)};
                else
                    s.params = {pl.zx, pl.zy, pl.cx, pl.cy};
                // Set after the branch above, because both of its arms replace the whole of params
                // and would discard an earlier key or operation.
                s.params.key_colour = (rng() % 2) ? 0 : 0x7F7F00;
                s.params.pixel_op = PixelOp::kCopyKeyed;
            }
            std::vector<fx::TurnedSprite> slow_stack = stack;
            auto slow = std::make_unique<ScreenBuffer>(*base);
            // One reference picture, drawn without bands, serves both splits, so the bands
            // together must give the same bytes as the stack drawn in one go.
            fx::reference::draw_turned_sprite_stack(slow_stack, *scratch, *slow);
            for (const auto& split : bands) {
                std::vector<fx::TurnedSprite> fast_stack = stack;
                auto fast = std::make_unique<ScreenBuffer>(*base);
                for (const fx::ScreenBand& band : split) {
                    // Each band starts from the untouched stack, because the band before has left
                    // the heights at 0 and would leave the next one without rows to turn.
                    fast_stack = stack;
                    fx::detail::draw_turned_sprite_stack(level, fast_stack, *scratch, *fast, band);
                }
                ASSERT_EQ(fast->bytes, slow->bytes) << base::simd::level_name(level) << " trial "
                                                    << trial << " bands from " << split[1].top;
                // These values come from the last band alone. In the first split that band is
                // empty, so even a band without rows must leave the heights and zooms as a full
                // call does.
                for (std::size_t i = 0; i < stack.size(); ++i) {
                    ASSERT_EQ(fast_stack[i].rotation.height, 0);
                    ASSERT_EQ(fast_stack[i].params.zoom_x, slow_stack[i].params.zoom_x);
                }
            }
        }
}

TEST(TurnedSpriteStack, HoldsKeyedCopiesOnly) {
    auto source = testing_support::filled<Texture>(1),
         scratch = testing_support::filled<Texture>(0);
    auto screen = blank_screen();
    std::vector<fx::TurnedSprite> stack(2);
    for (fx::TurnedSprite& s : stack) s.source = source.get();
    stack[0].params.pixel_op = PixelOp::kCopyKeyed;
    // A single plain copy makes the whole stack invalid, although the keyed entry before it would
    // be accepted by itself.
    stack[1].params.pixel_op = PixelOp::kCopy;
    EXPECT_THROW(fx::draw_turned_sprite_stack(stack, *scratch, *screen), std::invalid_argument);
    // The valid entry must not have been drawn either, so a refused stack leaves no partial
    // picture.
    EXPECT_EQ(screen->bytes, blank_screen()->bytes);
}

}  // namespace
