// The building blocks: the masks' weights, the pulse, the echo ring and the sliding picture.
#include "show/blocks.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <random>
#include <set>
#include <utility>
#include <vector>

#include "gfx/sine_tables.h"
#include "show/timeline.h"
#include "show_fixture.h"

namespace {

using gfx::ScreenBuffer;
using show::DissolveFrom;

std::uint8_t weight_at(const ScreenBuffer& s, int x, int y) {
    return s.at(x, y)[3];
}

TEST(DissolveMask, WeightIsTwiceTheDistancePlusFourTicksLess512Clamped) {
    struct Case {
        std::uint8_t distance;
        std::int16_t elapsed;
        DissolveFrom from;
        std::uint8_t weight;
    };
    const Case cases[] = {
        {100, 100, DissolveFrom::kEdges, 88},    // 200 + 400 - 512
        {100, 100, DissolveFrom::kCentre, 200},  // the distance read as 256 - 100
        {189, 33, DissolveFrom::kEdges, 0},      // the farthest pixel still 0 after 33 ticks
        {189, 34, DissolveFrom::kEdges, 2},
        {0, 128, DissolveFrom::kCentre, 0},     // 256 - 0 is 0 again as a byte
        {128, 128, DissolveFrom::kEdges, 255},  // exactly 256
        {127, 128, DissolveFrom::kEdges, 254},
        {200, -5, DissolveFrom::kEdges, 0},  // a sync_tick newer than the frame's tick
    };
    ScreenBuffer target;
    target.bytes.fill(0x77);
    std::vector<std::uint8_t> distance(gfx::ScreenBuffer::kPixels);
    for (const Case& c : cases) {
        std::fill(distance.begin(), distance.end(), c.distance);
        show::dissolve_mask(distance.data(), target, c.elapsed, c.from);
        EXPECT_EQ(weight_at(target, 17, 33), c.weight)
            << int(c.distance) << " after " << c.elapsed << " ticks";
        EXPECT_EQ(target.at(17, 33)[0], 0x77) << "colour bytes are not touched";
    }
}

TEST(DissolveMask, AllWeightsAre0At0TicksAnd255At192WhateverTheDistance) {
    std::vector<std::uint8_t> distance(gfx::ScreenBuffer::kPixels);
    for (std::size_t i = 0; i < distance.size(); ++i) distance[i] = std::uint8_t(i);
    ScreenBuffer target;
    for (DissolveFrom from : {DissolveFrom::kEdges, DissolveFrom::kCentre}) {
        show::dissolve_mask(distance.data(), target, 0, from);
        for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; ++i)
            ASSERT_EQ(target.bytes[4 * i + 3], 0) << "pixel " << i;
        show::dissolve_mask(distance.data(), target, 192, from);
        for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; ++i)
            ASSERT_EQ(target.bytes[4 * i + 3], 255) << "pixel " << i;
    }
}

class WavyWipe : public testing::Test {
  protected:
    void SetUp() override { gfx::init_trig_tables(); }
    ScreenBuffer target;
};

TEST_F(WavyWipe, AtTheStartEveryWeightIs0) {
    for (std::uint16_t t : {0, 77, 200, 65535}) {
        show::wavy_wipe_mask(target, 576, t);
        for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; ++i)
            ASSERT_EQ(target.bytes[4 * i + 3], 0) << "t " << t << " pixel " << i;
    }
}

TEST_F(WavyWipe, AtTheLastEdgeEveryRowEndsAt254Or255AndNoWeightIsBelow128) {
    for (std::uint16_t t : {0, 77, 200, 65535}) {
        show::wavy_wipe_mask(target, -64, t);
        for (int y = 0; y < 200; ++y) {
            const std::uint8_t last = weight_at(target, 319, y);
            EXPECT_TRUE(last == 254 || last == 255)
                << "t " << t << " row " << y << ": " << int(last);
            for (int x = 0; x < 320; ++x) ASSERT_GE(weight_at(target, x, y), 128) << x << ", " << y;
        }
    }
}

TEST_F(WavyWipe, InsideTheScreenTheBandRampsBy2From0To252) {
    show::wavy_wipe_mask(target, 150, 1234);
    for (int y = 0; y < 200; ++y) {
        EXPECT_EQ(weight_at(target, 0, y), 0) << "row " << y;
        EXPECT_EQ(weight_at(target, 319, y), 252) << "row " << y;
        for (int x = 1; x < 320; ++x) {
            const int step = weight_at(target, x, y) - weight_at(target, x - 1, y);
            ASSERT_TRUE(step == 0 || step == 2) << x << ", " << y;
        }
    }
}

TEST(Masks, EqualTheirPlainLoopsOnRandomInputs) {
    gfx::init_trig_tables();
    std::mt19937 rng(21);
    std::vector<std::uint8_t> distance(gfx::ScreenBuffer::kPixels);
    for (auto& d : distance) d = std::uint8_t(rng());
    auto base = std::make_unique<ScreenBuffer>();
    for (auto& b : base->bytes) b = std::uint8_t(rng());
    for (int elapsed : {-32768, -300, -5, 0, 1, 33, 96, 127, 128, 191, 192, 500, 32767}) {
        for (DissolveFrom from : {DissolveFrom::kEdges, DissolveFrom::kCentre}) {
            auto fast = std::make_unique<ScreenBuffer>(*base),
                 slow = std::make_unique<ScreenBuffer>(*base);
            show::dissolve_mask(distance.data(), *fast, std::int16_t(elapsed), from);
            show::reference::dissolve_mask(distance.data(), *slow, std::int16_t(elapsed), from);
            ASSERT_EQ(fast->bytes, slow->bytes) << "dissolve after " << elapsed;
        }
    }
    for (int edge : {-32768, -700, -130, -64, -63, 0, 1, 100, 318, 319, 320, 446, 576, 32767}) {
        const std::uint16_t t = std::uint16_t(rng());
        auto fast = std::make_unique<ScreenBuffer>(*base),
             slow = std::make_unique<ScreenBuffer>(*base);
        show::wavy_wipe_mask(*fast, std::int16_t(edge), t);
        show::reference::wavy_wipe_mask(*slow, std::int16_t(edge), t);
        ASSERT_EQ(fast->bytes, slow->bytes) << "wipe at " << edge << ", tick " << t;
    }
}

TEST(DistortionGrid, EqualsThePlainLoopOfPolarPoints) {
    // The steady and the pulsing depth over ticks where the centres wander in every direction,
    // and the depths the pulse reaches at its ends.
    gfx::init_trig_tables();
    std::mt19937 rng(5);
    std::vector<std::pair<std::uint16_t, std::int16_t>> cases;
    for (int i = 0; i < 60; ++i) {
        const std::uint16_t t = std::uint16_t(rng());
        cases.push_back({t, 500});
        cases.push_back({t, show::pulsing_depth(t)});
    }
    for (std::int16_t depth : {0, 1, 4, 1020, 32767, -500}) cases.push_back({777, depth});
    for (const auto& [t, depth] : cases) {
        fx::UVGrid fast, slow;
        show::distortion_grid(fast, t, depth);
        show::reference::distortion_grid(slow, t, depth);
        ASSERT_EQ(fast.bytes, slow.bytes) << "tick " << t << ", depth " << depth;
    }
}

TEST(PulseBias, RunsThroughEveryValueFrom16To47In256Ticks) {
    gfx::init_trig_tables();
    const std::uint16_t origin = 65500;  // the 256 ticks wrap past 0
    std::set<int> seen;
    for (int k = 0; k < 256; ++k) {
        const std::uint16_t t = std::uint16_t(origin + k);
        seen.insert(show::pulse_bias(t, origin));
        EXPECT_EQ(show::pulse_bias(std::uint16_t(t + 256), origin), show::pulse_bias(t, origin));
    }
    EXPECT_EQ(seen.size(), 32u);
    EXPECT_EQ(*seen.begin(), 16);
    EXPECT_EQ(*seen.rbegin(), 47);
    // One tick after its origin (scene 11 renews it every frame) the bias is 32.
    EXPECT_EQ(show::pulse_bias(origin + 1, origin), 32);
}

// The photo wall at one frame a tick: the ring turns on each of the eight ticks with bit 3 set,
// stands still on the next eight, and ring[0] gets the new picture.
TEST(PhotoWall, TheEchoRingTurnsEightFramesInARowAtOneFrameATick) {
    show_testing::SmallShow& s = show_testing::small_show();
    s.reset();
    show::EchoRing ring = {4, 5, 6, 7};
    const show::WallPictures pictures = show::wall_pictures(s.assets);
    std::vector<std::vector<std::uint8_t>> first_turn;
    int turns = 0, turns_in_a_row = 0, longest_run = 0;
    for (int t = 0; t < 512; ++t) {
        const show::EchoRing before = ring;
        // A mark in each, to see that only the newest one is cleared and redrawn.
        for (std::uint8_t i : before) s.buffers.work_screen[i]->bytes[0] = 0xEE;
        show::photo_wall(pictures, ring, s.buffers.work_screen, *s.buffers.scratch_texture_a,
                         std::uint16_t(t));
        const bool turned = ring != before;
        if (turned) {
            EXPECT_EQ(ring, (show::EchoRing{before[1], before[2], before[3], before[0]}));
            ++turns;
        }
        turns_in_a_row = turned ? turns_in_a_row + 1 : 0;
        longest_run = std::max(longest_run, turns_in_a_row);
        const gfx::ScreenBuffer& newest = *s.buffers.work_screen[ring[0]];
        EXPECT_EQ(newest.bytes[0], 0) << "t " << t;
        for (int i = 1; i < 4; ++i)
            EXPECT_EQ(s.buffers.work_screen[ring[std::size_t(i)]]->bytes[0], 0xEE) << "t " << t;
        // u and v repeat every 256 ticks, and so must the picture: the lower row's S8[u + 96]
        // and S8[u + 128] are read within the table's period.
        const std::vector<std::uint8_t> picture(newest.bytes.begin(), newest.bytes.end());
        if (t < 256)
            first_turn.push_back(picture);
        else
            ASSERT_TRUE(picture == first_turn[std::size_t(t - 256)]) << "t " << t;
    }
    EXPECT_EQ(turns, 256);
    EXPECT_EQ(longest_run, 8);
}

TEST(SlidingPicture, CrossesAtTwoThirdsOfAColumnATickWithoutWrappingBack) {
    struct Case {
        std::uint16_t elapsed;
        int centre_x;
    };
    // 656 is where a 16-bit elapsed * 100 would wrap and put the picture back at -64.
    const Case cases[] = {{0, -64},   {1, -64},   {2, -63},   {150, 36},
                          {655, 372}, {656, 373}, {701, 403}, {65535, 43626}};
    for (const Case& c : cases) EXPECT_EQ(show::slide_centre_x(c.elapsed), c.centre_x) << c.elapsed;
}

TEST(SlidingPicture, OnceGoneAtTheRightItStaysGone) {
    gfx::Texture picture;
    picture.bytes.fill(0x80);  // no black texel: all of it shows
    ScreenBuffer target;
    const std::uint16_t mark_a = 60000;  // the elapsed ticks wrap past 0 on the way
    auto draw = [&](int elapsed, bool& gone) {
        target.bytes.fill(0);
        show::sliding_picture(picture, target, std::uint16_t(mark_a + elapsed), mark_a, gone);
        int leftmost = -1;
        for (int x = 0; x < 320 && leftmost < 0; ++x)
            if (target.at(x, 137)[0] != 0) leftmost = x;
        return leftmost;
    };
    bool gone = false;
    EXPECT_EQ(draw(0, gone), 0);
    EXPECT_EQ(draw(656, gone), 373 - show::kSlideHalfWidth);
    EXPECT_EQ(draw(701, gone), 318);  // the sprite blitter's last column
    EXPECT_FALSE(gone);
    EXPECT_EQ(draw(720, gone), -1);
    EXPECT_TRUE(gone);
    // 65536 ticks later the elapsed count is small again; the picture does not come back.
    EXPECT_EQ(draw(65536 + 10, gone), -1);
}

TEST(TileSpin, BothPicturesAreAtRestWhereTheSpinStartsAndEnds) {
    const show::TileSpin at_end = show::spin_in(show::kSpinEnd);
    EXPECT_EQ(at_end.angle, 0);
    EXPECT_EQ(at_end.zoom, 8);
    const show::TileSpin at_start = show::spin_apart(0);
    EXPECT_EQ(at_start.angle, 8);
    EXPECT_EQ(at_start.zoom, 8);
}

}  // namespace
