// The sync plan against the player it stands for: recorded from the sequencer, replayed on a
// virtual clock beside the headless libxmp player, it raises the sync count at the very same
// timer counts, and it finds where the song loops.
#include "host/native/sync_plan.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <fstream>
#include <iterator>

#include "host/machine/plan_player.h"
#include "host/native/module_player.h"
#include "platform/timing.h"
#include "step_clock.h"
#include "xm_writer/xm_writer.h"

namespace {

// Two channels, a looping sine; syncs (effect W) where `syncs` says; the song loops at `restart`.
std::vector<std::uint8_t> module_with_syncs(const std::vector<std::pair<int, int>>& syncs,
                                            std::vector<std::uint8_t> orders,
                                            std::uint16_t restart) {
    xm_writer::XmModule m;
    m.name = "plan";
    m.channels = 2;
    m.speed = 3;
    m.bpm = 131;  // a tick of 840.3 samples: the rows start between timer counts
    m.orders = std::move(orders);
    m.restart_position = restart;
    for (int p = 0; p < 2; ++p) {
        xm_writer::XmPattern pattern(8, 2);
        pattern.at(0, 0) = {49, 1, 0, 0, 0};
        for (auto [at_pattern, row] : syncs)
            if (at_pattern == p) pattern.at(row, 1) = {0, 0, 0, 32, 0};
        m.patterns.push_back(pattern);
    }
    xm_writer::XmInstrument instrument;
    xm_writer::XmSample sample;
    for (int i = 0; i < 64; ++i)
        sample.data.push_back(std::int16_t(8000 * std::sin(i * 6.2831853 / 64)));
    sample.loop = xm_writer::XmLoop::kForward;
    sample.loop_length = 64;
    instrument.samples.push_back(sample);
    m.instruments.push_back(instrument);
    return xm_writer::write_xm(m);
}

host::SyncPlan record(const std::vector<std::uint8_t>& module, double max_seconds = 600) {
    host::TickSequencer sequencer;
    std::string why;
    EXPECT_TRUE(sequencer.load(module, &why)) << why;
    EXPECT_TRUE(sequencer.start());
    return host::record_sync_plan(sequencer, nullptr, max_seconds);
}

TEST(SyncPlan, ReplaysTheHeadlessPlayersSyncsAtTheSameTimerCounts) {
    // Pattern 0 once, then pattern 1 twice over and back: the second pass is not recorded.
    const auto module = module_with_syncs({{0, 3}, {0, 5}, {1, 1}, {1, 6}}, {0, 1, 1}, 1);
    const host::SyncPlan plan = record(module);
    ASSERT_EQ(plan.syncs.size(), 6u);
    // Rows of 3 ticks of about 5 * 44100 / (2 * 131) samples each; the loop is orders 1 and 2.
    const double row = 3 * 5.0 * platform::kMixRate / (2 * 131);
    EXPECT_NEAR(double(plan.loop_start), 8 * row, 8 * 3);
    EXPECT_EQ(plan.loop_end, 3 * plan.loop_start);
    EXPECT_EQ(plan.frames, plan.loop_end);
    EXPECT_EQ(plan.syncs_in_order_list, 6u);

    testing_support::ActorClock clock;
    clock.wait_until(12345);  // the music starts later than the clock
    host::ModulePlayer headless;
    ASSERT_EQ(headless.open(false, &clock), "No sound");
    ASSERT_TRUE(headless.load(module));
    host::PlanPlayer replay(clock, plan.player, plan.syncs, "No sound");
    ASSERT_TRUE(replay.load(module, nullptr));
    std::atomic<std::uint32_t> heard{0}, replayed{0};
    ASSERT_TRUE(headless.start(heard));
    ASSERT_TRUE(replay.start(replayed));
    EXPECT_EQ(replay.start_time(), 12345u);
    for (std::size_t i = 0; i < plan.syncs.size(); ++i) {
        const std::uint64_t due = 12345 + plan.syncs[i];
        clock.wait_until(due - 1);
        EXPECT_EQ(heard.load(), i) << "sync " << i;
        EXPECT_EQ(replayed.load(), i) << "sync " << i;
        clock.wait_until(due);
        EXPECT_EQ(heard.load(), i + 1) << "sync " << i;
        EXPECT_EQ(replayed.load(), i + 1) << "sync " << i;
    }
    // Past the recording the player loops on with its syncs; the plan's moments are over.
    clock.wait_until(12345 + host::pit_time_of_frame(plan.loop_end + 4 * std::uint64_t(row)));
    EXPECT_GT(heard.load(), plan.syncs.size());
    EXPECT_EQ(replayed.load(), plan.syncs.size());
    headless.stop();
    replay.stop();
}

// The song's place (order and row) from the plan's rows, round its loop, is the one the headless
// player reports at every moment: inside rows, at their first counts, and long past the loop.
TEST(SyncPlan, ReplaysTheSongsPlaceAsTheHeadlessPlayerReportsIt) {
    const auto module = module_with_syncs({{0, 3}, {1, 6}}, {0, 1, 1}, 1);
    const host::SyncPlan plan = record(module);
    ASSERT_EQ(plan.rows.size(), 24u) << "three orders of eight rows, the loop not again";
    testing_support::ActorClock clock;
    clock.wait_until(777);
    host::ModulePlayer headless;
    ASSERT_EQ(headless.open(false, &clock), "No sound");
    ASSERT_TRUE(headless.load(module));
    host::PlanPlayer replay(clock, plan.player, plan.syncs, "No sound");
    replay.set_rows(plan.rows, host::pit_time_of_frame(plan.loop_start),
                    host::pit_time_of_frame(plan.loop_end));
    std::atomic<std::uint32_t> heard{0}, replayed{0};
    ASSERT_TRUE(headless.start(heard));
    ASSERT_TRUE(replay.start(replayed));
    const std::uint64_t end = host::pit_time_of_frame(3 * plan.loop_end);
    for (std::uint64_t t = 0; t < end; t += 1733) {
        clock.wait_until(777 + t);
        const auto expected = headless.position();
        const auto got = replay.position();
        ASSERT_EQ(got.order, expected.order) << "at " << t;
        ASSERT_EQ(got.row, expected.row) << "at " << t;
    }
    headless.stop();
    replay.stop();
}

TEST(SyncPlan, StopsWhereTheSongComesBackOrAtItsLimit) {
    // A song of one order that goes round to itself: the loop is all of it.
    const auto looping = module_with_syncs({{0, 2}}, {0}, 0);
    const host::SyncPlan once = record(looping);
    EXPECT_EQ(once.loop_start, 0u);
    EXPECT_NEAR(double(once.loop_end), 8 * 3 * 5.0 * platform::kMixRate / (2 * 131), 8 * 3);
    EXPECT_EQ(once.syncs.size(), 1u);
    // A limit shorter than the song: what was played, no loop.
    const auto long_song = module_with_syncs({{1, 7}}, {0, 1, 0, 1, 0, 1}, 0);
    const host::SyncPlan cut = record(long_song, 0.5);
    EXPECT_EQ(cut.loop_start, cut.frames);
    EXPECT_EQ(cut.loop_end, cut.frames);
    EXPECT_GE(cut.frames, std::uint64_t(0.5 * platform::kMixRate));
    EXPECT_TRUE(cut.syncs.empty()) << "the first sync comes after half a second";
}

}  // namespace
