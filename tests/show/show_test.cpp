// The whole show through the driver: the scenes in order, each starting when its predecessor
// ends, the frame ends each asks for, and Esc.
#include <gtest/gtest.h>

#include <map>
#include <stdexcept>
#include <vector>

#include "show/blocks.h"
#include "show/driver.h"
#include "show/scenes.h"
#include "show/seek.h"
#include "show_fixture.h"

namespace {

using show::FrameOrder;

// Fourteen sync commands, close together: the music-bound scenes last a few dozen ticks.
class WholeShow : public testing::Test {
  protected:
    void SetUp() override {
        s.reset();
        pacing.sync_at = {5,    10,   300,  310,  800,  1000, 1050,
                          1300, 1550, 1700, 1850, 2100, 2150, 2300};
        pacing.esc_at_tick = 2400;
        end = show::run_show(stage, timeline, pacing);
        for (const show_testing::Shown& f : pacing.shown) first_tick.try_emplace(f.scene, f.tick);
    }

    show_testing::SmallShow& s = show_testing::small_show();
    show::Stage stage = s.stage();
    show::Timeline timeline;
    show_testing::FakePacing pacing{s, 0};
    show::ShowEnd end{};
    std::map<int, int> first_tick;  // scene -> the tick of its first presented frame
};

TEST_F(WholeShow, EachSceneStartsWhenItsPredecessorEnds) {
    ASSERT_EQ(first_tick.size(), 20u);
    // The sun grows from the second sync command (tick 10) for 160 to 192 ticks.
    const int sun_grown = first_tick[2];
    EXPECT_GE(sun_grown, 10 + 160);
    EXPECT_LE(sun_grown, 10 + 192);
    const std::map<int, int> expected = {
        {1, 0},
        {2, sun_grown},
        {3, sun_grown + 32},        // the fade's 32 ticks
        {4, sun_grown + 32 + 513},  // the wipe, until the edge passes -64
        {5, 800},                   // the fifth sync command is the third after the reset
        {6, 800 + 193},             // dissolves end when more than 192 ticks have passed
        {7, 1050},
        {8, 1050 + 193},
        {9, 1300},
        {10, 1300 + 193},
        {11, 1550},
        {12, 1550 + 112},  // the spinning tiles: s = 56
        {13, 1700},
        {14, 1700 + 112},
        {15, 1850},
        {16, 1850 + 193},
        {17, 2100},  // at once: the straight tunnel's last frame is not presented
        {18, 2150},
        {19, 2150 + 129},  // the wipe's edge: 448 - 4 * 129 < -64
        {20, 2300},
    };
    EXPECT_EQ(first_tick, expected);
}

// The estimate progress lines use, from the sync commands' ticks alone.
TEST_F(WholeShow, SceneStartsAreEstimatedFromTheSyncTicks) {
    const std::vector<std::uint32_t> syncs(pacing.sync_at.begin(), pacing.sync_at.end());
    for (const auto& [scene, tick] : first_tick) {
        const auto estimate = show::estimated_start_tick(scene, syncs);
        ASSERT_TRUE(estimate) << scene;
        // The sun's growth takes 160 to 192 ticks: scenes 2 to 4 are known to half of that.
        EXPECT_NEAR(double(*estimate), double(tick), scene >= 2 && scene <= 4 ? 16.0 : 2.0)
            << "scene " << scene;
    }
    // Too few sync commands for the later scenes: nothing to say.
    const std::vector<std::uint32_t> four(syncs.begin(), syncs.begin() + 4);
    EXPECT_TRUE(show::estimated_start_tick(4, four));
    EXPECT_FALSE(show::estimated_start_tick(5, four));
}

TEST_F(WholeShow, OneFrameATickPresentedAsEachSceneAsksAndEscEndsIt) {
    EXPECT_EQ(end, show::ShowEnd::kEsc);
    EXPECT_EQ(timeline.scene, 20);
    ASSERT_FALSE(pacing.shown.empty());
    EXPECT_EQ(pacing.shown.back().tick, 2399) << "Esc at the first key poll from tick 2400";
    for (std::size_t i = 0; i < pacing.shown.size(); ++i) {
        const show_testing::Shown& f = pacing.shown[i];
        ASSERT_EQ(f.tick, i) << "one presented frame a tick, never a tick drawn twice";
        const bool present_first = f.scene == 1 || f.scene == 20;
        EXPECT_EQ(f.order, present_first ? FrameOrder::kPresentFirst : FrameOrder::kRetraceFirst)
            << "scene " << f.scene;
    }
    // Six scenes end after presenting (6, 8, 10, 12, 14 and 19), in frames whose keys are not
    // polled; every other presented frame polls them once.
    EXPECT_EQ(pacing.polls, int(pacing.shown.size()) - 6);
}

using show_testing::kCloseSyncs;

// Where each scene's first frame begins in a run from the start: the timeline, the counters
// and the tick.
struct SceneStart {
    show::Timeline timeline;
    std::uint32_t sync_count;
    std::uint16_t sync_tick;
    std::uint16_t tick;
};

TEST(FastForward, EveryScenesFirstFramesAreThoseOfTheRunFromTheStart) {
    show_testing::SmallShow& s = show_testing::small_show();
    show::Stage stage = s.stage();
    s.reset();
    show::Timeline timeline;
    show_testing::DigestPacing full(s);
    full.sync_at = kCloseSyncs;
    full.esc_at_tick = 2330;
    std::map<int, SceneStart> starts;
    do {
        if (!timeline.scene_entered)
            starts.try_emplace(timeline.scene,
                               SceneStart{timeline, s.sync_count, s.sync_tick, full.now});
    } while (show::run_frame(stage, timeline, full) != show::FrameResult::kEsc);
    ASSERT_EQ(starts.size(), 20u);
    // Scene 7 begins while the echo ring turns, in the middle of its eight turning ticks: the
    // screens it combines are the photo wall's last ones.
    const std::uint16_t seventh = starts[7].tick;
    EXPECT_TRUE(show::echo_ring_turns(seventh) && show::echo_ring_turns(seventh - 1u) &&
                show::echo_ring_turns(seventh + 1u));

    for (int scene = 2; scene <= 20; ++scene) {
        s.reset();
        show::Timeline skipped;
        show_testing::DigestPacing pacing(s);
        pacing.sync_at = kCloseSyncs;
        pacing.keep = false;
        ASSERT_EQ(show::seek(stage, skipped, pacing, show::SeekTarget::at_scene(scene)).end,
                  show::SeekEnd::kReached)
            << scene;
        const SceneStart& start = starts[scene];
        EXPECT_TRUE(skipped == start.timeline) << "timeline at scene " << scene;
        EXPECT_EQ(s.sync_count.load(), start.sync_count) << scene;
        EXPECT_EQ(s.sync_tick.load(), start.sync_tick) << scene;
        EXPECT_EQ(pacing.now, start.tick) << scene;
        EXPECT_TRUE(stage.draws);
        // Six frames on, each the same picture as in the run from the start.
        pacing.keep = true;
        pacing.esc_at_tick = start.tick + 6;
        show::run_show(stage, skipped, pacing);
        ASSERT_EQ(pacing.digests.size(), 6u) << scene;
        for (const auto& [tick, digest] : pacing.digests)
            EXPECT_EQ(digest, full.digests[tick]) << "scene " << scene << " tick " << tick;
    }
}

TEST(FastForward, EscEndsItWhereItIs) {
    show_testing::SmallShow& s = show_testing::small_show();
    show::Stage stage = s.stage();
    s.reset();
    show::Timeline timeline;
    show_testing::FakePacing pacing(s);
    pacing.sync_at = kCloseSyncs;
    pacing.esc_at_tick = 400;
    EXPECT_EQ(show::seek(stage, timeline, pacing, show::SeekTarget::at_scene(20)).end,
              show::SeekEnd::kEsc);
    EXPECT_EQ(pacing.now, 400);
    EXPECT_EQ(timeline.scene, 3);  // the wipe to the kaleidoscope
}

TEST(Driver, AFrameOfAnUnknownSceneIsRefused) {
    show_testing::SmallShow& s = show_testing::small_show();
    show::Stage stage = s.stage();
    for (int number : {0, 21}) {
        show::Timeline timeline;
        timeline.scene = number;
        EXPECT_THROW(show::draw_frame(stage, timeline, 0), std::out_of_range) << number;
    }
}

}  // namespace
