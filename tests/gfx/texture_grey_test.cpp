// Grey height maps from colour textures.
#include "gfx/texture_grey.h"

#include <gtest/gtest.h>

#include <memory>
#include <random>

namespace {

// The grey value is the sum of the first three bytes divided by three, with the remainder dropped.
// 255 + 255 + 254 = 764 gives 254, where rounding would give 255, and 1 + 1 + 0 gives 0. The black
// case with a fourth byte of 255 must stay 0, which fails if that byte enters the sum.
TEST(TextureToGrey, AveragesChannelsTruncatingAndIgnoresFourthByte) {
    struct Case {
        std::uint8_t b, g, r, fourth, grey;
    };
    const Case cases[] = {
        {255, 255, 255, 0, 255}, {1, 1, 0, 0, 0},         {0, 0, 0, 255, 0},
        {3, 3, 3, 77, 3},        {255, 255, 254, 0, 254},
    };
    auto tex = std::make_unique<gfx::Texture>();
    auto grey = std::make_unique<gfx::ByteMap>();
    for (std::size_t i = 0; i < std::size(cases); ++i) {
        // Each case goes to its own column and row, the last to (148, 44), so one conversion
        // checks them all and a value written to the wrong place shows.
        std::uint8_t* p = tex->at(int(i) * 37, int(i) * 11);
        p[0] = cases[i].b, p[1] = cases[i].g, p[2] = cases[i].r, p[3] = cases[i].fourth;
    }
    gfx::texture_to_grey(*tex, *grey);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(*grey->at(int(i) * 37, int(i) * 11), cases[i].grey) << "case " << i;
}

TEST(TextureToGrey, EveryLevelEqualsThePlainLoop) {
    std::mt19937 rng(5);
    // Any bytes, and the brightest ones, where the sums reach 765.
    for (unsigned from : {0u, 250u}) {
        auto tex = std::make_unique<gfx::Texture>();
        // From 0 this gives 0 to 255; from 250 it gives 250 + (0 to 5), so bright sums stay
        // between 750 and 765.
        for (auto& b : tex->bytes) b = std::uint8_t(from + rng() % (256 - from));
        auto slow = std::make_unique<gfx::ByteMap>();
        gfx::reference::texture_to_grey(*tex, *slow);
        for (base::simd::Level level : base::simd::runnable_levels()) {
            auto fast = std::make_unique<gfx::ByteMap>();
            gfx::detail::texture_to_grey(level, *tex, *fast);
            EXPECT_EQ(fast->bytes, slow->bytes)
                << base::simd::level_name(level) << " from " << from;
        }
    }
}

}  // namespace
