// Whole-screen combines and the two blends: saturation, bias, truncated products, fourth bytes.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "buffers.h"
#include "fx/blend.h"
#include "fx/combine.h"

namespace {

using gfx::ScreenBuffer;
using testing_support::filled;
using testing_support::random_buffer;

TEST(CombineScreens, ModesOnSingleBytes) {
    // (mode, bias, source byte, destination byte) -> destination byte; every byte alike,
    // the fourth included.
    struct Case {
        fx::CombineMode mode;
        int bias, source, destination, expected;
    };
    const Case cases[] = {
        {fx::CombineMode::kCopy, 0, 77, 200, 77},
        {fx::CombineMode::kAdd, 0, 255, 3, 255},
        {fx::CombineMode::kAdd, 0, 100, 100, 200},
        {fx::CombineMode::kAdd, 0, 200, 100, 255},
        {fx::CombineMode::kAddAboveBias, 30, 20, 90, 90},    // below the bias adds nothing
        {fx::CombineMode::kAddAboveBias, 30, 100, 90, 160},  // adds 70
        {fx::CombineMode::kAddAboveBias, 30, 255, 90, 255},
        {fx::CombineMode::kAddAboveBias, 0, 200, 100, 255},
        {fx::CombineMode(1), 0, 100, 90, 90},  // a mode without an operation changes nothing
    };
    for (const Case& c : cases) {
        auto source = filled<ScreenBuffer>(std::uint8_t(c.source));
        auto destination = filled<ScreenBuffer>(std::uint8_t(c.destination));
        fx::combine_screens(c.mode, *source, *destination, std::uint8_t(c.bias));
        for (std::size_t i = 0; i < destination->bytes.size(); ++i)
            ASSERT_EQ(destination->bytes[i], c.expected)
                << "mode " << int(c.mode) << " bias " << c.bias << " byte " << i;
    }
}

TEST(CombineScreens, FastPassesEqualTheByteLoopOnRandomScreens) {
    auto source = random_buffer<ScreenBuffer>(1);
    for (auto [mode, bias] : {std::pair{fx::CombineMode::kCopy, 0},
                              {fx::CombineMode::kAdd, 0},
                              {fx::CombineMode::kAddAboveBias, 0},
                              {fx::CombineMode::kAddAboveBias, 47}}) {
        auto fast = random_buffer<ScreenBuffer>(2);
        auto reference = random_buffer<ScreenBuffer>(2);
        fx::combine_screens(mode, *source, *fast, std::uint8_t(bias));
        fx::reference::combine_screens(mode, *source, *reference, std::uint8_t(bias));
        EXPECT_EQ(fast->bytes, reference->bytes) << "mode " << int(mode) << " bias " << bias;
    }
    // Bias 0 is the plain add.
    auto added = random_buffer<ScreenBuffer>(3);
    auto biased = random_buffer<ScreenBuffer>(3);
    fx::combine_screens(fx::CombineMode::kAdd, *source, *added, 0);
    fx::combine_screens(fx::CombineMode::kAddAboveBias, *source, *biased, 0);
    EXPECT_EQ(added->bytes, biased->bytes);
}

// One pixel of A and B blended into a destination whose fourth byte is 0x5A.
struct Pixel {
    int b, g, r, fourth;
};

TEST(Blend, CrossfadeTruncatesBothTerms) {
    struct Case {
        int weight;
        Pixel a, b, expected;
    };
    const Case cases[] = {
        {128, {255, 255, 255, 0}, {0, 0, 0, 0}, {127, 127, 127, 0x5A}},
        {255, {10, 200, 255, 0}, {99, 1, 250, 0}, {9, 199, 254, 0x5A}},
        {0, {99, 1, 250, 0}, {10, 200, 255, 0}, {9, 199, 254, 0x5A}},
        {100, {255, 255, 0, 0}, {255, 0, 255, 0}, {253, 99, 154, 0x5A}},
    };
    for (const Case& c : cases) {
        auto a = filled<ScreenBuffer>(0), b = filled<ScreenBuffer>(0),
             d = filled<ScreenBuffer>(0x5A);
        for (std::size_t p = 0; p < a->bytes.size(); p += 4) {
            const Pixel pa = c.a, pb = c.b;
            a->bytes[p] = std::uint8_t(pa.b), a->bytes[p + 1] = std::uint8_t(pa.g),
            a->bytes[p + 2] = std::uint8_t(pa.r);
            b->bytes[p] = std::uint8_t(pb.b), b->bytes[p + 1] = std::uint8_t(pb.g),
            b->bytes[p + 2] = std::uint8_t(pb.r);
        }
        fx::crossfade(std::uint8_t(c.weight), *a, *b, *d);
        for (std::size_t p = 0; p < d->bytes.size(); p += 4) {
            ASSERT_EQ(d->bytes[p], c.expected.b) << "weight " << c.weight;
            ASSERT_EQ(d->bytes[p + 1], c.expected.g) << "weight " << c.weight;
            ASSERT_EQ(d->bytes[p + 2], c.expected.r) << "weight " << c.weight;
            ASSERT_EQ(d->bytes[p + 3], c.expected.fourth) << "weight " << c.weight;
        }
    }
}

TEST(Blend, MaskWeightComesFromTheFirstScreensFourthByte) {
    // (A's fourth byte, add bias, subtract bias) with A white and B = 200: the weight decides.
    struct Case {
        int fourth, add, subtract, expected;
    };
    const Case cases[] = {
        {0, 0, 0, 199},                              // B darkened by (200 * 255) >> 8
        {255, 0, 0, 254},                            // A = 255 comes out as 254
        {230, 40, 0, 254},                           // 230 + 40 saturates at 255
        {128, 0, 0, 127 + 99},    {10, 0, 20, 199},  // 10 - 20 clamps at 0
        {200, 100, 45, 209 + 35},                    // 255 - 45 = 210
    };
    for (const Case& c : cases) {
        auto a = filled<ScreenBuffer>(255), b = filled<ScreenBuffer>(200),
             d = filled<ScreenBuffer>(0x5A);
        for (std::size_t p = 3; p < a->bytes.size(); p += 4) a->bytes[p] = std::uint8_t(c.fourth);
        fx::mask_blend(*a, *b, *d, std::uint8_t(c.add), std::uint8_t(c.subtract));
        for (std::size_t p = 0; p < d->bytes.size(); p += 4) {
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(d->bytes[p + ch], c.expected)
                    << "fourth " << c.fourth << " add " << c.add;
            ASSERT_EQ(d->bytes[p + 3], 0x5A);
        }
    }
}

TEST(Blend, InPlaceOnTheFirstScreenKeepsItsFourthBytes) {
    auto a = random_buffer<ScreenBuffer>(5);
    auto b = random_buffer<ScreenBuffer>(6);
    auto expected = std::make_unique<gfx::ScreenBuffer>(*a);
    fx::reference::mask_blend(*a, *b, *expected, 0, 0);
    fx::mask_blend(*a, *b, *a, 0, 0);
    EXPECT_EQ(a->bytes, expected->bytes);
    auto c = random_buffer<ScreenBuffer>(7);
    auto faded = std::make_unique<gfx::ScreenBuffer>(*c);
    fx::reference::crossfade(77, *c, *b, *faded);
    fx::crossfade(77, *c, *b, *c);
    EXPECT_EQ(c->bytes, faded->bytes);
}

TEST(Blend, EveryVersionEqualsTheReferenceOnRandomScreens) {
    // Each version this processor runs, and the entry points that pick one.
    struct Path {
        const char* name;
        fx::detail::CrossfadeFn crossfade;
        fx::detail::MaskBlendFn mask_blend;
    };
    std::vector<Path> paths = {{"chosen", fx::crossfade, fx::mask_blend}};
    for (base::simd::Level level : base::simd::runnable_levels())
        paths.push_back({base::simd::level_name(level), fx::detail::kCrossfadeVersions.at(level),
                         fx::detail::kMaskBlendVersions.at(level)});
    auto a = random_buffer<ScreenBuffer>(8);
    auto b = random_buffer<ScreenBuffer>(9);
    for (const Path& path : paths) {
        for (int weight : {0, 1, 127, 128, 254, 255}) {
            auto fast = random_buffer<ScreenBuffer>(10),
                 reference = random_buffer<ScreenBuffer>(10);
            path.crossfade(std::uint8_t(weight), *a, *b, *fast);
            fx::reference::crossfade(std::uint8_t(weight), *a, *b, *reference);
            ASSERT_EQ(fast->bytes, reference->bytes) << path.name << " weight " << weight;
        }
        for (auto [add, subtract] : {std::pair{0, 0}, {40, 0}, {0, 90}, {17, 230}, {255, 255}}) {
            auto fast = random_buffer<ScreenBuffer>(11),
                 reference = random_buffer<ScreenBuffer>(11);
            path.mask_blend(*a, *b, *fast, std::uint8_t(add), std::uint8_t(subtract));
            fx::reference::mask_blend(*a, *b, *reference, std::uint8_t(add),
                                      std::uint8_t(subtract));
            ASSERT_EQ(fast->bytes, reference->bytes)
                << path.name << " biases " << add << ", " << subtract;
        }
    }
}

}  // namespace
