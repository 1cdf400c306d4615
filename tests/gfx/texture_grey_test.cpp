// Grey height maps from colour textures.
#include "gfx/texture_grey.h"

#include <gtest/gtest.h>

#include <memory>

namespace {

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
        std::uint8_t* p = tex->at(int(i) * 37, int(i) * 11);
        p[0] = cases[i].b, p[1] = cases[i].g, p[2] = cases[i].r, p[3] = cases[i].fourth;
    }
    gfx::texture_to_grey(*tex, *grey);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(*grey->at(int(i) * 37, int(i) * 11), cases[i].grey) << "case " << i;
}

}  // namespace
