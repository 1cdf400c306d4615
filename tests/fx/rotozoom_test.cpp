// The rotated texture mapper: set-up values per angle, the mapped pictures, and equality with the
// reference.
#include "fx/rotozoom.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <memory>
#include <random>
#include <vector>

#include "buffers.h"

namespace {

using fx::RotationParams;
using gfx::Texture;
using testing_support::random_buffer;

bool same_pixel(const std::uint8_t* a, const std::uint8_t* b) {
    return std::memcmp(a, b, 4) == 0;
}

TEST(RotatedTexture, SetupPerAngle) {
    struct Case {
        const char* what;
        std::int16_t angle, pivot, offset, scale;
        int du_dx, dv_dx, du_dy, dv_dy, u_start, v_start;
    };
    const Case cases[] = {
        {"angle 0", 0, 128, 0, 256, 256, 0, 0, 256, 0, 0},
        {"quarter turn (u_start 65536 wraps)", 64, 128, 0, 256, 0, 256, -256, 0, 0, 0},
        {"half turn", 128, 128, 0, 256, -256, 0, 0, -256, 0, 0},
        {"quarter turn back", -64, 128, 0, 256, 0, -256, 256, 0, 0, 0},
        {"middle square", 0, 64, 64, 256, 256, 0, 0, 256, 64 * 256, 64 * 256},
        {"small corner, quarter turn", 64, 32, 32, 256, 0, 256, -256, 0, 96 * 256, 32 * 256},
        {"scale 0 keeps every value at 0", 0, 128, 0, 0, 0, 0, 0, 0, 0, 0},
    };
    for (const auto& c : cases) {
        RotationParams p{c.pivot, c.pivot, c.angle, c.offset, c.offset, c.scale, c.scale};
        const fx::RotationSetup s = fx::rotation_setup(p);
        EXPECT_EQ(s.du_dx, c.du_dx) << c.what;
        EXPECT_EQ(s.dv_dx, c.dv_dx) << c.what;
        EXPECT_EQ(s.du_dy, c.du_dy) << c.what;
        EXPECT_EQ(s.dv_dy, c.dv_dy) << c.what;
        EXPECT_EQ(s.u_start, c.u_start) << c.what;
        EXPECT_EQ(s.v_start, c.v_start) << c.what;
    }
}

TEST(RotatedTexture, WholePictureTurns) {
    std::mt19937 rng(8);
    auto src = random_buffer<Texture>(rng);
    struct Case {
        const char* what;
        std::int16_t angle;
        int (*col)(int x, int y);
        int (*row)(int x, int y);
    };
    const Case cases[] = {
        {"angle 0 copies", 0, [](int x, int) { return x; }, [](int, int y) { return y; }},
        {"quarter turn", 64, [](int, int y) { return (256 - y) & 255; },
         [](int x, int) { return x; }},
        {"half turn mirrors about the pivot", 128, [](int x, int) { return (256 - x) & 255; },
         [](int, int y) { return (256 - y) & 255; }},
    };
    for (const auto& c : cases) {
        auto dst = std::make_unique<Texture>();
        RotationParams p{128, 128, c.angle, 0, 0, 256, 256, 256, 256, 256};
        fx::draw_rotated_texture(*src, *dst, 0, 0, p);
        EXPECT_EQ(p.height, 0) << c.what;
        int wrong = 0;
        for (int y = 0; y < 256; ++y)
            for (int x = 0; x < 256; ++x)
                wrong += !same_pixel(dst->at(x, y), src->at(c.col(x, y), c.row(x, y)));
        EXPECT_EQ(wrong, 0) << c.what;
        EXPECT_TRUE(same_pixel(dst->at(128, 128), src->at(128, 128))) << c.what;
    }
}

TEST(RotatedTexture, MiddleSquareLeavesTheBorder) {
    std::mt19937 rng(9);
    auto src = random_buffer<Texture>(rng);
    auto dst = random_buffer<Texture>(rng);
    const auto before = std::make_unique<Texture>(*dst);
    RotationParams p{64, 64, 37, 64, 64, 256, 256, 128, 128, 256};
    fx::draw_rotated_texture(*src, *dst, 64, 64, p);
    int border_changed = 0, inside_changed = 0;
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool inside = x >= 64 && x < 192 && y >= 64 && y < 192;
            const bool changed = !same_pixel(dst->at(x, y), before->at(x, y));
            (inside ? inside_changed : border_changed) += changed;
        }
    EXPECT_EQ(border_changed, 0);
    EXPECT_GT(inside_changed, 128 * 128 * 9 / 10);
    // The pivot, rectangle pixel (64, 64), shows texel (128, 128) at any angle.
    EXPECT_TRUE(same_pixel(dst->at(128, 128), src->at(128, 128)));
}

TEST(RotatedTexture, RectangleThatDoesNotFitDrawsNothing) {
    std::mt19937 rng(10);
    auto src = random_buffer<Texture>(rng);
    std::vector<std::uint8_t> small(4 * (3 * 10 + 8), 0x55);  // room for 4 rows of 8, stride 10
    struct Case {
        const char* what;
        std::int16_t width, height, stride;
        bool drawn;
    };
    const Case cases[] = {
        {"exact fit", 8, 4, 10, true},
        {"one row too many", 8, 5, 10, false},
        {"width 0 is 65536", 0, 1, 10, false},
        {"negative stride", 8, 2, -10, false},
    };
    for (const auto& c : cases) {
        std::fill(small.begin(), small.end(), 0x55);
        RotationParams p{0, 0, 10, 0, 0, 256, 256, c.width, c.height, c.stride};
        fx::draw_rotated_texture(*src, std::span(small), p);
        const bool drawn =
            std::any_of(small.begin(), small.end(), [](auto b) { return b != 0x55; });
        EXPECT_EQ(drawn, c.drawn) << c.what;
        EXPECT_EQ(p.height, 0) << c.what;
    }
}

TEST(RotatedTexture, EqualsReferenceOnRandomInputs) {
    std::mt19937 rng(11);
    auto src = random_buffer<Texture>(rng);
    for (int i = 0; i < 40; ++i) {
        const std::int16_t width = std::int16_t(1 + rng() % 256);
        const std::int16_t stride = std::int16_t(width + rng() % (257 - width));
        const int max_rows = (65536 - width) / stride + 1;  // rows that fit a texture
        const std::int16_t height = std::int16_t(1 + rng() % max_rows);
        RotationParams p{std::int16_t(rng() % 300),
                         std::int16_t(rng() % 300),
                         std::int16_t(rng()),
                         std::int16_t(int(rng() % 200) - 100),
                         std::int16_t(int(rng() % 200) - 100),
                         std::int16_t(64 + rng() % 512),
                         std::int16_t(64 + rng() % 512),
                         width,
                         height,
                         stride};
        RotationParams q = p;
        auto fast = random_buffer<Texture>(rng);
        auto slow = std::make_unique<Texture>(*fast);
        fx::draw_rotated_texture(*src, std::span(fast->bytes), p);
        fx::reference::draw_rotated_texture(*src, std::span(slow->bytes), q);
        ASSERT_EQ(fast->bytes, slow->bytes) << "case " << i << " angle " << q.angle;
    }
}

}  // namespace
