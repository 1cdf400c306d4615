// The four-neighbour blurs: worked values, edge rules, order of work and equality with the
// reference loops.
#include "fx/blur.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <string>
#include <utility>

#include "base/simd.h"
#include "buffers.h"
#include "gfx/texture_blur.h"

namespace {

using gfx::ScreenBuffer;
using gfx::Texture;
using testing_support::filled;
using testing_support::random_buffer;

// ---- blur_texture ----------------------------------------------------------------------------

TEST(BlurTexture, SinglePixelFromSeparateSource) {
    auto src = filled<Texture>(0);
    auto dst = filled<Texture>(7);
    src->at(20, 10)[0] = 200;
    gfx::blur_texture(*src, *dst, 1);
    struct Case {
        int x, y, blue;
    };
    for (auto [x, y, blue] : {Case{20, 10, 0},
                              {20, 9, 50},
                              {19, 10, 50},
                              {21, 10, 50},
                              {20, 11, 50},
                              {21, 11, 0},
                              {0, 0, 0}})
        EXPECT_EQ(dst->at(x, y)[0], blue) << x << "," << y;
    // Every other byte of the destination is rewritten, to 0 here.
    EXPECT_EQ(dst->at(100, 100)[3], 0);
}

TEST(BlurTexture, SinglePixelInPlaceReadsValuesAlreadyWritten) {
    auto t = filled<Texture>(0);
    t->at(20, 10)[0] = 200;
    gfx::blur_texture(*t, *t, 1);
    // Above and left are visited while the pixel still holds 200; the pixel then reads their 50s,
    // and right and below read its 25.
    struct Case {
        int x, y, blue;
    };
    for (auto [x, y, blue] :
         {Case{20, 9, 50}, {19, 10, 50}, {20, 10, 25}, {21, 10, 9}, {20, 11, 9}, {21, 9, 12}})
        EXPECT_EQ(t->at(x, y)[0], blue) << x << "," << y;
}

TEST(BlurTexture, WrapsAtTheEdgesAndReadsUnvisitedRowsInPlace) {
    // Pixel (0, 0) takes row 255 above and column 255 to the left, both not yet blurred.
    auto t = filled<Texture>(0);
    t->at(0, 255)[1] = 200;  // above (0, 0)
    t->at(255, 0)[1] = 100;  // left of (0, 0)
    t->at(1, 0)[1] = 4;      // right of (0, 0)
    t->at(0, 1)[1] = 8;      // below (0, 0)
    auto separate = filled<Texture>(0);
    gfx::blur_texture(*t, *separate, 1);
    gfx::blur_texture(*t, *t, 1);
    EXPECT_EQ(separate->at(0, 0)[1], (200 + 100 + 4 + 8) >> 2);
    EXPECT_EQ(t->at(0, 0)[1], (200 + 100 + 4 + 8) >> 2);
}

TEST(BlurTexture, FourthByteIsBlurredToo) {
    auto src = filled<Texture>(0);
    src->at(5, 5)[3] = 200;
    auto dst = filled<Texture>(0);
    gfx::blur_texture(*src, *dst, 1);
    EXPECT_EQ(dst->at(5, 4)[3], 50);
    EXPECT_EQ(dst->at(6, 5)[3], 50);
    EXPECT_EQ(dst->at(5, 5)[3], 0);
}

TEST(BlurTexture, ExtraPassesBetweenSeparateTexturesChangeNothingButSmoothFurtherInPlace) {
    std::mt19937 rng(1);
    auto src = random_buffer<Texture>(rng);
    auto once = filled<Texture>(0), thrice = filled<Texture>(0);
    gfx::blur_texture(*src, *once, 1);
    gfx::blur_texture(*src, *thrice, 3);
    EXPECT_EQ(once->bytes, thrice->bytes);

    auto a = std::make_unique<Texture>(*src), b = std::make_unique<Texture>(*src);
    gfx::blur_texture(*a, *a, 1);
    gfx::blur_texture(*b, *b, 2);
    EXPECT_NE(a->bytes, b->bytes);
}

TEST(BlurTexture, EveryLevelEqualsReferenceOnRandomTextures) {
    std::mt19937 rng(2);
    for (base::simd::Level level : base::simd::runnable_levels()) {
        for (int passes : {1, 2, 3}) {
            const std::string what =
                std::string(base::simd::level_name(level)) + ", passes " + std::to_string(passes);
            auto src = random_buffer<Texture>(rng);
            auto fast = random_buffer<Texture>(rng);
            auto slow = std::make_unique<Texture>(*fast);
            gfx::detail::blur_texture(level, *src, *fast, std::uint8_t(passes));
            gfx::reference::blur_texture(*src, *slow, std::uint8_t(passes));
            EXPECT_EQ(fast->bytes, slow->bytes) << "separate, " << what;

            // Saturated bytes as well: the chain's widest sums come from runs of 255.
            for (auto& b : src->bytes)
                if (rng() % 4 == 0) b = 255;
            auto in_fast = std::make_unique<Texture>(*src),
                 in_slow = std::make_unique<Texture>(*src);
            gfx::detail::blur_texture(level, *in_fast, *in_fast, std::uint8_t(passes));
            gfx::reference::blur_texture(*in_slow, *in_slow, std::uint8_t(passes));
            EXPECT_EQ(in_fast->bytes, in_slow->bytes) << "in place, " << what;
        }
    }
    auto t = random_buffer<Texture>(rng), u = std::make_unique<Texture>(*t);
    gfx::blur_texture(*t, *t, 2);
    gfx::reference::blur_texture(*u, *u, 2);
    EXPECT_EQ(t->bytes, u->bytes) << "the chosen level";
}

// ---- blur_texture_keyed -----------------------------------------------------------------------

TEST(BlurTextureKeyed, KeyPixelsStayButFeedTheirNeighbours) {
    auto t = filled<Texture>(255);
    for (int c = 0; c < 4; ++c) t->at(40, 40)[c] = 0;  // black in a white field
    gfx::blur_texture_keyed(*t, 1, 0x000000);
    for (int c = 0; c < 3; ++c) EXPECT_EQ(t->at(40, 40)[c], 0) << "channel " << c;
    EXPECT_EQ(t->at(40, 39)[0], (255 * 3) >> 2);  // the black pixel counts in the average above
}

TEST(BlurTextureKeyed, PixelWhoseRedBecomesTheKeyIsSkippedInGreenAndBlue) {
    // Green 200 everywhere except one pixel (blue 0, green 0, red 4). Its red smooths to 0 in the
    // red sweep, so the green sweep finds it black and leaves its green at 0.
    auto t = filled<Texture>(0);
    for (int i = 0; i < 65536; ++i) t->bytes[i * 4 + 1] = 200;
    std::uint8_t* p = t->at(100, 100);
    p[1] = 0;
    p[2] = 4;
    auto ref = std::make_unique<Texture>(*t);
    gfx::blur_texture_keyed(*t, 1, 0x000000);
    gfx::reference::blur_texture_keyed(*ref, 1, 0x000000);
    EXPECT_EQ(p[2], 0);
    EXPECT_EQ(p[1], 0);
    EXPECT_EQ(t->bytes, ref->bytes);
}

TEST(BlurTextureKeyed, EqualsReferenceOnRandomTextures) {
    std::mt19937 rng(3);
    struct Case {
        std::uint32_t key;
        int passes;
    };
    for (auto [key, passes] : {Case{0x000000, 1}, {0x000000, 2}, {0x010203, 1}, {0x020000, 3}}) {
        // Small channel values so that many pixels are, or become, the key colour.
        auto fast = random_buffer<Texture>(rng, 4);
        auto slow = std::make_unique<Texture>(*fast);
        gfx::blur_texture_keyed(*fast, std::uint8_t(passes), key);
        gfx::reference::blur_texture_keyed(*slow, std::uint8_t(passes), key);
        EXPECT_EQ(fast->bytes, slow->bytes) << std::hex << key << " passes " << passes;
    }
}

// ---- blur_screen --------------------------------------------------------------------------------

TEST(BlurScreen, LonePixelIsReplacedByItsNeighbours) {
    auto src = filled<ScreenBuffer>(100);
    src->at(50, 50)[2] = 200;
    auto dst = filled<ScreenBuffer>(0);
    fx::blur_screen(*src, *dst);
    EXPECT_EQ(dst->at(50, 50)[2], 100);
    EXPECT_EQ(dst->at(50, 49)[2], 125);
    // In place, above and left already hold 125 when the pixel is visited.
    fx::blur_screen(*src, *src);
    EXPECT_EQ(src->at(50, 50)[2], (125 + 125 + 100 + 100) >> 2);
}

TEST(BlurScreen, EdgeRulesAndLinearNeighbours) {
    // Each byte of the source is distinct enough to tell its neighbours apart.
    auto src = std::make_unique<ScreenBuffer>();
    for (int p = 0; p < 64000; ++p)
        for (int c = 0; c < 4; ++c) src->bytes[p * 4 + c] = std::uint8_t(p * 37 + c * 101);
    auto dst = filled<ScreenBuffer>(0xAB);
    fx::blur_screen(*src, *dst);
    auto b = [&](int x, int y) { return int(src->at(x, y)[0]); };
    struct Case {
        const char* where;
        int x, y, expected;
    };
    const Case cases[] = {
        {"top-left", 0, 0, (b(1, 0) + b(0, 1)) >> 1},
        {"top row", 7, 0, (b(6, 0) + b(8, 0)) >> 1},
        {"top-right", 319, 0, (b(318, 0) + b(319, 1)) >> 1},
        {"inner", 7, 7, (b(7, 6) + b(6, 7) + b(8, 7) + b(7, 8)) >> 2},
        {"column 0 of row 5", 0, 5, (b(0, 4) + b(319, 4) + b(1, 5) + b(0, 6)) >> 2},
        {"column 319 of row 5", 319, 5, (b(319, 4) + b(318, 5) + b(0, 6) + b(319, 6)) >> 2},
        {"bottom-left", 0, 199, (b(1, 199) + b(0, 198)) >> 1},
        {"bottom row", 7, 199, (b(6, 199) + b(8, 199)) >> 1},
        {"bottom-right", 319, 199, (b(318, 199) + b(319, 198)) >> 1},
    };
    for (const auto& c : cases) EXPECT_EQ(dst->at(c.x, c.y)[0], c.expected) << c.where;
    for (int p = 0; p < 64000; ++p) ASSERT_EQ(dst->bytes[p * 4 + 3], 0xAB) << "fourth byte " << p;
}

TEST(BlurScreen, EveryLevelEqualsReferenceOnRandomBuffers) {
    std::mt19937 rng(4);
    for (base::simd::Level level : base::simd::runnable_levels()) {
        for (unsigned top : {256u, 2u}) {  // any bytes; only 254 and 255
            const std::string what = std::string(base::simd::level_name(level)) + " bytes from " +
                                     std::to_string(256 - top);
            auto src = std::make_unique<ScreenBuffer>();
            for (auto& b : src->bytes) b = std::uint8_t(255 - rng() % top);
            auto fast = random_buffer<ScreenBuffer>(rng);
            auto slow = std::make_unique<ScreenBuffer>(*fast);
            fx::detail::blur_screen(level, *src, *fast);
            fx::reference::blur_screen(*src, *slow);
            EXPECT_EQ(fast->bytes, slow->bytes) << "separate, " << what;
            auto in_fast = std::make_unique<ScreenBuffer>(*src),
                 in_slow = std::make_unique<ScreenBuffer>(*src);
            fx::detail::blur_screen(level, *in_fast, *in_fast);
            fx::reference::blur_screen(*in_slow, *in_slow);
            EXPECT_EQ(in_fast->bytes, in_slow->bytes) << "in place, " << what;
        }
    }
    auto a = random_buffer<ScreenBuffer>(rng), b = std::make_unique<ScreenBuffer>(*a);
    fx::blur_screen(*a, *a);
    fx::reference::blur_screen(*b, *b);
    EXPECT_EQ(a->bytes, b->bytes) << "the chosen level";
}

// ---- blur_screen_masked -------------------------------------------------------------------------

TEST(BlurScreenMasked, FlatKeyGivesThePlainBlur) {
    std::mt19937 rng(5);
    auto src = random_buffer<ScreenBuffer>(rng);
    auto key = filled<ScreenBuffer>(0);
    auto masked = filled<ScreenBuffer>(0), plain = filled<ScreenBuffer>(0);
    fx::blur_screen_masked(*src, *masked, *key);
    fx::blur_screen(*src, *plain);
    EXPECT_EQ(masked->bytes, plain->bytes);
}

TEST(BlurScreenMasked, AveragesOnlyNeighboursWithHigherKeys) {
    // One inner pixel, blue channel: neighbours above, left, right, below hold these bytes, the
    // pixel itself holds `own`; a neighbour counts when its key byte is above the pixel's (signed).
    struct Case {
        const char* what;
        int up, left, right, down, own;
        int key_up, key_left, key_right, key_down, key_own;
        int expected;
    };
    const Case cases[] = {
        {"none higher: plain average", 11, 23, 37, 41, 100, 0, 0, 0, 0, 0,
         (11 + 23 + 37 + 41) >> 2},
        {"255 is -1, below 0", 11, 23, 37, 41, 100, 255, 255, 255, 255, 0,
         (11 + 23 + 37 + 41) >> 2},
        {"one higher: with the pixel itself", 11, 23, 37, 41, 100, 0, 0, 1, 0, 0, (37 + 100) >> 1},
        {"two higher", 11, 23, 37, 41, 100, 5, 0, 1, 0, 0, (11 + 37) >> 1},
        {"three higher", 11, 23, 37, 41, 100, 5, 9, 0, 1, 0, (11 + 23 + 41) / 3},
        {"three higher, 764 / 3", 255, 255, 254, 41, 100, 1, 1, 1, 0, 0, 254},
        {"four higher than 128 (-128)", 11, 23, 37, 41, 100, 0, 0, 0, 0, 128,
         (11 + 23 + 37 + 41) >> 2},
        {"equal keys do not count", 11, 23, 37, 41, 100, 3, 3, 4, 3, 3, (37 + 100) >> 1},
    };
    for (const auto& c : cases) {
        auto src = filled<ScreenBuffer>(0), key = filled<ScreenBuffer>(0);
        auto dst = filled<ScreenBuffer>(0);
        const int x = 100, y = 100;
        src->at(x, y - 1)[0] = std::uint8_t(c.up);
        src->at(x - 1, y)[0] = std::uint8_t(c.left);
        src->at(x + 1, y)[0] = std::uint8_t(c.right);
        src->at(x, y + 1)[0] = std::uint8_t(c.down);
        src->at(x, y)[0] = std::uint8_t(c.own);
        key->at(x, y - 1)[0] = std::uint8_t(c.key_up);
        key->at(x - 1, y)[0] = std::uint8_t(c.key_left);
        key->at(x + 1, y)[0] = std::uint8_t(c.key_right);
        key->at(x, y + 1)[0] = std::uint8_t(c.key_down);
        key->at(x, y)[0] = std::uint8_t(c.key_own);
        fx::blur_screen_masked(*src, *dst, *key);
        EXPECT_EQ(dst->at(x, y)[0], c.expected) << c.what;
        // The key is compared per channel: green of the same pixel sees a flat key.
        EXPECT_EQ(dst->at(x, y)[1], 0) << c.what;
    }
}

TEST(BlurScreenMasked, TopLeftPixelChoice) {
    // Right and below count when their key byte is at least the pixel's; a refused one is
    // replaced by the pixel itself, and with both refused the plain two-neighbour average holds.
    struct Case {
        const char* what;
        int key_own, key_right, key_down, expected;
    };
    const int right = 40, down = 80, own = 200;
    const Case cases[] = {
        {"both accepted (equal keys)", 5, 5, 5, (right + down) >> 1},
        {"right refused", 5, 4, 9, (down + own) >> 1},
        {"below refused", 5, 9, 255, (right + own) >> 1},
        {"both refused", 5, 0, 0, (right + down) >> 1},
        {"equal key accepted, below refused", 5, 5, 4, (right + own) >> 1},
    };
    for (const auto& c : cases) {
        auto src = filled<ScreenBuffer>(0), key = filled<ScreenBuffer>(0);
        auto dst = filled<ScreenBuffer>(0);
        src->at(1, 0)[2] = right;
        src->at(0, 1)[2] = down;
        src->at(0, 0)[2] = own;
        key->at(0, 0)[2] = std::uint8_t(c.key_own);
        key->at(1, 0)[2] = std::uint8_t(c.key_right);
        key->at(0, 1)[2] = std::uint8_t(c.key_down);
        fx::blur_screen_masked(*src, *dst, *key);
        EXPECT_EQ(dst->at(0, 0)[2], c.expected) << c.what;
    }
}

TEST(BlurScreenMasked, EveryLevelEqualsReferenceOnRandomBuffers) {
    std::mt19937 rng(6);
    const std::uint8_t levels[] = {0, 1, 2, 127, 128, 255};
    // Keys of every byte; of flat rows, some alike and some not, with a few spots; of flat rows
    // whose fourth bytes alone differ; of blocks (below).
    auto noisy = std::make_unique<ScreenBuffer>();
    for (auto& b : noisy->bytes) b = levels[rng() % 6];
    auto rows = std::make_unique<ScreenBuffer>();
    for (int y = 0; y < 200; ++y) {
        const std::uint8_t v = y < 60 || y > 150 ? 0 : levels[(y / 7) % 6];
        for (int x = 0; x < 320; ++x) std::fill_n(rows->at(x, y), 4, v);
    }
    for (auto [x, y] : {std::pair{5, 20}, {319, 30}, {0, 31}, {160, 100}, {100, 198}, {7, 1}})
        rows->at(x, y)[rng() % 3] = levels[1 + rng() % 5];
    auto fourths = filled<ScreenBuffer>(9);
    for (int p = 0; p < 64000; ++p) fourths->bytes[p * 4 + 3] = std::uint8_t(rng());
    // Of blocks that differ within every row, with fourth bytes of every value: inside a block no
    // colour byte has a neighbour above its own (only fourth bytes rise), at its edges some do.
    auto blocks = std::make_unique<ScreenBuffer>();
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            std::fill_n(blocks->at(x, y), 3, levels[(x / 13 + y / 9) % 6]);
            blocks->at(x, y)[3] = std::uint8_t(rng());
        }
    for (base::simd::Level level : base::simd::runnable_levels()) {
        for (const ScreenBuffer* key : {noisy.get(), rows.get(), fourths.get(), blocks.get()}) {
            const std::string what = base::simd::level_name(level);
            auto src = random_buffer<ScreenBuffer>(rng);
            auto fast = random_buffer<ScreenBuffer>(rng);
            auto slow = std::make_unique<ScreenBuffer>(*fast);
            fx::detail::blur_screen_masked(level, *src, *fast, *key);
            fx::reference::blur_screen_masked(*src, *slow, *key);
            EXPECT_EQ(fast->bytes, slow->bytes) << "separate, " << what;
            auto in_fast = std::make_unique<ScreenBuffer>(*src),
                 in_slow = std::make_unique<ScreenBuffer>(*src);
            fx::detail::blur_screen_masked(level, *in_fast, *in_fast, *key);
            fx::reference::blur_screen_masked(*in_slow, *in_slow, *key);
            EXPECT_EQ(in_fast->bytes, in_slow->bytes) << "in place, " << what;
        }
    }
}

}  // namespace
