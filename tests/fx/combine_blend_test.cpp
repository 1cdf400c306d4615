// Whole-screen combines and the two blends: saturation, bias, truncated products, fourth bytes.
#include <gtest/gtest.h>

#include <memory>
#include <random>
#include <utility>
#include <vector>

#include "base/simd.h"
#include "buffers.h"
#include "fx/blend.h"
#include "fx/combine.h"

namespace {

using gfx::ScreenBuffer;
using testing_support::filled;
using testing_support::random_buffer;

// Checks the whole-screen combines, the multi-source add, the two weight writers and the two
// blends in two ways. Small tables give hand-worked bytes for uniform screens, and random screens
// are run through both the fast code and the plain loops in fx::reference, then compared byte for
// byte. Such a comparison only holds if both destinations start out equal, so each pair comes from
// one seed or from a copy. Where the code has a version per SIMD level, the tests loop over the
// levels this processor can run.
TEST(CombineScreens, ModesOnSingleBytes) {
    // (mode, bias, source byte, destination byte) -> destination byte; every byte alike,
    // the fourth included.
    struct Case {
        fx::CombineMode mode;
        int bias, source, destination, expected;
    };
    // The bias comes off the source first and the sum is clamped afterwards: with bias 30, source
    // 255 and destination 90, 255 - 30 = 225 and 90 + 225 = 315, which is stored as 255.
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
        // Each byte is compared on its own, up to the last one, so a pass that treats the end of
        // the buffer differently is caught as well.
        for (std::size_t i = 0; i < destination->bytes.size(); ++i)
            ASSERT_EQ(destination->bytes[i], c.expected)
                << "mode " << int(c.mode) << " bias " << c.bias << " byte " << i;
    }
}

TEST(CombineScreens, FastPassesEqualTheByteLoopOnRandomScreens) {
    auto source = random_buffer<ScreenBuffer>(1);
    // Only the first element spells out std::pair: the list's element type is deduced from it, and
    // the braced entries after it convert to that type.
    for (auto [mode, bias] : {std::pair{fx::CombineMode::kCopy, 0},
                              {fx::CombineMode::kAdd, 0},
                              {fx::CombineMode::kAddAboveBias, 0},
                              {fx::CombineMode::kAddAboveBias, 47}}) {
        // Seed 2 is used twice so that both destinations hold the same bytes. The adds read the
        // destination, so different starting contents would show up as a mismatch even if both
        // passes were right.
        auto fast = random_buffer<ScreenBuffer>(2);
        auto reference = random_buffer<ScreenBuffer>(2);
        fx::combine_screens(mode, *source, *fast, std::uint8_t(bias));
        fx::reference::combine_screens(mode, *source, *reference, std::uint8_t(bias));
        EXPECT_EQ(fast->bytes, reference->bytes) << "mode " << int(mode) << " bias " << bias;
    }
    // Bias 0 is the plain add.
    auto added = random_buffer<ScreenBuffer>(3);
    // Same seed as the line above, since both calls add onto what the destination already holds.
    auto biased = random_buffer<ScreenBuffer>(3);
    fx::combine_screens(fx::CombineMode::kAdd, *source, *added, 0);
    fx::combine_screens(fx::CombineMode::kAddAboveBias, *source, *biased, 0);
    EXPECT_EQ(added->bytes, biased->bytes);
}

// The expected screen is built by applying the sources one at a time with the reference loop, so
// the combined pass has to give what that sequence gives, including the clamp at 255 after each
// add.
TEST(AddScreensAboveBiases, EveryLevelEqualsTheCallsOneByOne) {
    std::mt19937 rng(9);
    std::vector<std::unique_ptr<ScreenBuffer>> screens;
    // Ten screens, because the cases index them from 0 to 9. The vector owns them, and the source
    // lists below only borrow pointers.
    for (int i = 0; i < 10; ++i) screens.push_back(random_buffer<ScreenBuffer>(rng));
    // The echo's four, the pulse's copy and add of one picture, one alone, every other count a
    // pass takes (each has a loop of its own), more than one pass holds, and a source that is the
    // destination.
    struct Case {
        std::vector<int> sources;  // indices into screens; -1 is the destination
        // Decides what the first source does: added onto the destination's old contents, or copied
        // over them.
        fx::AddOnto onto;
    };
    const Case cases[] = {{{0, 1, 2, 3}, fx::AddOnto::kDestination},
                          {{4, 4}, fx::AddOnto::kFromFirst},
                          {{5}, fx::AddOnto::kDestination},
                          {{5}, fx::AddOnto::kFromFirst},
                          {{0, 1, 2}, fx::AddOnto::kFromFirst},
                          {{0, 1, 2, 3, 4}, fx::AddOnto::kDestination},
                          {{0, 1, 2, 3, 4, 5}, fx::AddOnto::kFromFirst},
                          {{0, 1, 2, 3, 4, 5, 6}, fx::AddOnto::kDestination},
                          {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, fx::AddOnto::kDestination},
                          {{0, 1, 2, 3, 4, 5, 6, 7, 8, 9}, fx::AddOnto::kFromFirst},
                          {{1, -1, 2}, fx::AddOnto::kDestination},
                          {{-1, 3}, fx::AddOnto::kFromFirst}};
    // The generator runs on across levels and cases, so each level gets different screens and
    // biases. Results are compared with the reference for the same data, not between levels, and
    // reordering the cases changes the data of those that follow.
    for (base::simd::Level level : base::simd::runnable_levels()) {
        for (const Case& c : cases) {
            auto fast = random_buffer<ScreenBuffer>(rng);
            // Has to be a copy: another call with rng would advance the generator and return
            // different bytes.
            auto slow = std::make_unique<ScreenBuffer>(*fast);
            std::vector<fx::BiasedScreen> fast_sources, slow_sources;
            for (int s : c.sources) {
                // About a third of the draws force the bias to 0, and the rest take 0 to 63, so
                // one call usually mixes plain adds with biased ones.
                const std::uint8_t bias = std::uint8_t(rng() % 3 ? rng() % 64 : 0);
                // The sign is tested before indexing, so -1 never reaches screens. Each list
                // points at its own destination: if both named fast, the reference loop would read
                // the finished result instead of its own running sum.
                fast_sources.push_back({s < 0 ? fast.get() : screens[std::size_t(s)].get(), bias});
                slow_sources.push_back({s < 0 ? slow.get() : screens[std::size_t(s)].get(), bias});
            }
            const int n = int(c.sources.size());
            fx::detail::add_screens_above_biases(level, fast_sources.data(), n, *fast, c.onto);
            // Order matters when a source is the destination, because it is read as it stands at
            // that step. For {1, -1, 2} with a destination byte of 10, a first source that adds 20
            // and bias 0 for the second, the byte goes to 30 and then to 60, not to 40.
            for (int k = 0; k < n; ++k) {
                // Copying ignores the first source's bias, although a random one was stored for
                // it, so the combined pass must ignore it too.
                if (k == 0 && c.onto == fx::AddOnto::kFromFirst)
                    fx::reference::combine_screens(fx::CombineMode::kCopy, *slow_sources[0].screen,
                                                   *slow, 0);
                else
                    fx::reference::combine_screens(fx::CombineMode::kAddAboveBias,
                                                   *slow_sources[std::size_t(k)].screen, *slow,
                                                   slow_sources[std::size_t(k)].bias);
            }
            ASSERT_EQ(fast->bytes, slow->bytes)
                << base::simd::level_name(level) << " sources " << n << " onto " << int(c.onto);
        }
    }
}

TEST(Weights, EqualThePlainLoopsOnRandomInputs) {
    std::mt19937 rng(10);
    // One distance byte per pixel, while the screens hold four bytes per pixel.
    std::vector<std::uint8_t> distance(gfx::ScreenBuffer::kPixels);
    for (auto& d : distance) d = std::uint8_t(rng());
    // The starting bytes are random so that a byte the reference leaves alone must also be left
    // alone by the fast versions.
    auto base = random_buffer<ScreenBuffer>(rng);
    // The offsets include values far beyond a byte's range on both sides and neighbours of 256 and
    // -512, where a sum could wrap or clamp differently.
    for (base::simd::Level level : base::simd::runnable_levels())
        for (int offset : {-100000, -513, -512, -300, 0, 1, 200, 255, 256, 257, 100000})
            for (bool reversed : {false, true}) {
                auto fast = std::make_unique<ScreenBuffer>(*base);
                auto slow = std::make_unique<ScreenBuffer>(*base);
                // A third copy goes through the public entry point, which is checked apart from
                // the versions addressed by level.
                auto picked = std::make_unique<ScreenBuffer>(*base);
                fx::detail::kDistanceWeightsVersions.at(level)(distance.data(), *fast, offset,
                                                               reversed);
                fx::reference::distance_weights(distance.data(), *slow, offset, reversed);
                fx::distance_weights(distance.data(), *picked, offset, reversed);
                ASSERT_EQ(fast->bytes, slow->bytes) << base::simd::level_name(level) << ": offset "
                                                    << offset << " reversed " << reversed;
                ASSERT_EQ(picked->bytes, slow->bytes) << "chosen level";
            }
    // Limits before, inside and past the run, a negative start among them; runs of every
    // remainder of the sixteen-pixel step.
    const int limits[] = {-40000, -300, -2, -1, 0, 1, 15, 16, 160, 318, 319, 320, 321, 500, 40000};
    for (base::simd::Level level : base::simd::runnable_levels())
        for (int count : {320, 1, 15, 16, 17, 33})
            for (int begin : limits)
                for (int end : limits) {
                    const std::uint8_t start = std::uint8_t(rng());
                    // Only fast gets its size here, at four bytes per pixel. The other two are
                    // empty until the assignment below.
                    std::vector<std::uint8_t> fast(std::size_t(count) * 4), slow, picked;
                    for (auto& b : fast) b = std::uint8_t(rng());
                    // Must follow the random fill, so that all three runs start from the same
                    // bytes.
                    slow = picked = fast;
                    fx::detail::kRampWeightsVersions.at(level)(fast.data(), count, start, begin,
                                                               end);
                    fx::reference::ramp_weights(slow.data(), count, start, begin, end);
                    fx::ramp_weights(picked.data(), count, start, begin, end);
                    ASSERT_EQ(fast, slow) << base::simd::level_name(level) << ": " << count
                                          << " pixels from " << begin << " to " << end;
                    ASSERT_EQ(picked, slow) << "chosen level";
                }
}

// One pixel of A and B blended into a destination whose fourth byte is 0x5A.
struct Pixel {
    // The colour order is that of the buffer: blue at offset 0, green at 1, red at 2.
    int b, g, r, fourth;
};

TEST(Blend, CrossfadeTruncatesBothTerms) {
    struct Case {
        int weight;
        Pixel a, b, expected;
    };
    // Each product is shifted down before the sum. At weight 100 with both blues 255, (255 * 100)
    // >> 8 = 99 and (255 * 155) >> 8 = 154 give 253, whereas shifting the sum once would give 254.
    const Case cases[] = {
        {128, {255, 255, 255, 0}, {0, 0, 0, 0}, {127, 127, 127, 0x5A}},
        {255, {10, 200, 255, 0}, {99, 1, 250, 0}, {9, 199, 254, 0x5A}},
        {0, {99, 1, 250, 0}, {10, 200, 255, 0}, {9, 199, 254, 0x5A}},
        {100, {255, 255, 0, 0}, {255, 0, 255, 0}, {253, 99, 154, 0x5A}},
    };
    for (const Case& c : cases) {
        // The sources keep fourth byte 0 from this fill and the destination has 0x5A, so finding
        // 0x5A afterwards shows that the blend did not write that byte.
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
    // The add saturates before the subtraction. In the last case 200 + 100 stops at 255 and 255 -
    // 45 leaves 210, so the result is 209 + 35 = 244. Without the clamp the weight would be 255
    // and the result 254.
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
        // Overwrites only the fourth bytes, leaving the colours at 255. It has to come after the
        // fill.
        for (std::size_t p = 3; p < a->bytes.size(); p += 4) a->bytes[p] = std::uint8_t(c.fourth);
        fx::mask_blend(*a, *b, *d, std::uint8_t(c.add), std::uint8_t(c.subtract));
        for (std::size_t p = 0; p < d->bytes.size(); p += 4) {
            for (int ch = 0; ch < 3; ++ch)
                ASSERT_EQ(d->bytes[p + ch], c.expected)
                    << "fourth " << c.fourth << " add " << c.add;
            // The mask is read from A's fourth byte but not carried over: the destination keeps
            // its own.
            ASSERT_EQ(d->bytes[p + 3], 0x5A);
        }
    }
}

TEST(Blend, InPlaceOnTheFirstScreenKeepsItsFourthBytes) {
    auto a = random_buffer<ScreenBuffer>(5);
    auto b = random_buffer<ScreenBuffer>(6);
    auto expected = std::make_unique<gfx::ScreenBuffer>(*a);
    // The reference runs first, while a is still unblended. After the in-place call below, a no
    // longer holds the input. Since expected began as a copy of a, its fourth bytes are the mask
    // that must survive.
    fx::reference::mask_blend(*a, *b, *expected, 0, 0);
    fx::mask_blend(*a, *b, *a, 0, 0);
    EXPECT_EQ(a->bytes, expected->bytes);
    auto c = random_buffer<ScreenBuffer>(7);
    auto faded = std::make_unique<gfx::ScreenBuffer>(*c);
    // Same order as above: c must be read here before the next call overwrites it.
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
    // The public functions share the signatures of the per-level versions, so they go through the
    // same checks as one more path.
    std::vector<Path> paths = {{"chosen", fx::crossfade, fx::mask_blend}};
    for (base::simd::Level level : base::simd::runnable_levels())
        paths.push_back({base::simd::level_name(level), fx::detail::kCrossfadeVersions.at(level),
                         fx::detail::kMaskBlendVersions.at(level)});
    auto a = random_buffer<ScreenBuffer>(8);
    auto b = random_buffer<ScreenBuffer>(9);
    for (const Path& path : paths) {
        for (int weight : {0, 1, 127, 128, 254, 255}) {
            // Equal seeds matter for the fourth bytes too, since the blends leave the
            // destination's in place and the comparison covers them.
            auto fast = random_buffer<ScreenBuffer>(10),
                 reference = random_buffer<ScreenBuffer>(10);
            path.crossfade(std::uint8_t(weight), *a, *b, *fast);
            fx::reference::crossfade(std::uint8_t(weight), *a, *b, *reference);
            ASSERT_EQ(fast->bytes, reference->bytes) << path.name << " weight " << weight;
        }
        // The pairs reach both clamps. With 17 and 230, a fourth byte of 250 saturates at 255 and
        // gives weight 25, while one of 213 or less gives 0. With 255 and 255 every weight ends at
        // 0, so only B contributes.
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
