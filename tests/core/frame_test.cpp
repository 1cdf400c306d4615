// The tick's sync bookkeeping, key polling and the frame-rate report.
#include "core/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/sync_count.h"
#include "fake_platform.h"

namespace {

TEST(FrameRate, AverageOverTheRun) {
    struct Case {
        std::uint32_t frames;
        std::uint32_t ticks;
        std::uint32_t rate;
    };
    const Case cases[] = {
        {350, 350, 70},    // one frame per tick
        {1000, 300, 233},  // 233.33 rounds down
        {0, 0, 0},         // Esc before any tick: no finite rate
        {5, 0, 0},         // frames but no tick yet
        {1, 2, 35},
        {3, 4, 52},          // 52.5: ties go to even
        {1, 4, 18},          // 17.5: the even neighbour is above
        {2, 3, 47},          // 46.67 rounds up
        {40000, 40000, 70},  // past 32767 ticks the wide count keeps the average right
        {100000, 70000, 100},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(core::frame_rate(c.frames, std::uint16_t(c.ticks), c.ticks), c.rate)
            << c.frames << " frames in " << c.ticks << " ticks";
    }
}

TEST(FrameRate, PrintsTheLine) {
    testing_support::RecordingConsole out;
    core::print_frame_rate(out, 233);
    core::print_frame_rate(out, 65536 + 70);  // the low 16 bits
    EXPECT_EQ(out.take(), "\r\n    \xFE FPS: 233\r\n\r\n    \xFE FPS: 70\r\n");
}

// A frame pacing on the test platform, with no display mode set (presenting shows nothing).
struct Pacing {
    explicit Pacing(std::optional<std::uint32_t> tick_limit = std::nullopt)
        : pacing(machine.platform, engine, tick_limit) {}
    testing_support::FakePlatform machine;
    video::PlatformConsole console{machine.console, machine.keyboard};
    video::Engine engine{machine.machine, console};
    core::FramePacing pacing;
};

TEST(FramePacing, ComputesTheRateOfTheRunSoFar) {
    Pacing p;
    p.pacing.frame_count = 1000;
    core::tick_count = 300;
    core::tick_count_wide = 300;
    p.pacing.compute_frame_rate();
    EXPECT_EQ(p.pacing.frame_count, 233u);
    core::reset_tick_count();
}

// A pause and a jump leave their frames and ticks out: the rate is that of the play around them.
TEST(FramePacing, LeavesOutWhatAPauseOrAJumpRan) {
    Pacing p;
    core::FramePacing& f = p.pacing;
    auto play = [&](std::uint32_t frames, std::uint32_t ticks) {
        f.frame_count += frames;
        core::tick_count_wide += ticks;
        core::tick_count = std::uint16_t(core::tick_count_wide.load());
    };
    core::reset_tick_count();
    play(700, 700);  // 10 s at 70
    f.stop_counting();
    play(3000, 3000);  // a jump's run without drawing
    f.go_on_counting();
    play(350, 700);  // 10 s at 35
    f.stop_counting();
    play(0, 0);  // paused: the steps present frames, no time passes
    play(20, 20);
    f.go_on_counting();
    f.go_on_counting();  // twice is once
    play(350, 350);
    f.compute_frame_rate();
    EXPECT_EQ(f.frame_count, 56u);  // 1400 frames in 1750 ticks
    core::reset_tick_count();
}

TEST(TickCallback, SyncTickFollowsOnlyNewHighs) {
    // sync_count 0, 1, 2, then reset by a scene, then 1, 2, 3: only 1, 2 and 3 move sync_tick.
    struct Step {
        std::uint32_t sync;
        std::uint16_t expected_sync_tick;
    };
    const Step steps[] = {{0, 0}, {1, 3}, {2, 4}, {0, 4}, {1, 4}, {2, 4}, {3, 8}};
    core::reset_tick_count();
    core::sync_count = 0;
    core::sync_seen = 0;
    core::sync_tick = 0;
    core::tick_callback();  // tick 1, nothing new
    for (const Step& s : steps) {
        core::sync_count = s.sync;
        core::tick_callback();
        EXPECT_EQ(core::sync_tick.load(), s.expected_sync_tick) << "at tick " << core::tick_count;
    }
    EXPECT_EQ(core::sync_seen.load(), 3u);
    EXPECT_EQ(core::tick_count.load(), 8);
}

TEST(TickCallback, TickCountWrapsAtSixteenBits) {
    core::tick_count = 65535;
    core::tick_count_wide = 65535;
    core::tick_callback();
    EXPECT_EQ(core::tick_count.load(), 0);
    EXPECT_EQ(core::tick_count_wide.load(), 65536u);
}

TEST(PollKeys, OneKeyPerFrame) {
    Pacing p;
    core::FramePacing& f = p.pacing;
    auto& keys = p.machine.keyboard;
    EXPECT_EQ(f.poll_keys(), 0);
    EXPECT_EQ(f.tweak_y, 0);

    // Ten quick Down presses within one frame: the first is acted on, the rest are dropped.
    for (int i = 0; i < 10; ++i) keys.push({platform::kScanDown, 0});
    EXPECT_EQ(f.poll_keys(), platform::kScanDown);
    EXPECT_EQ(f.tweak_y, 1);
    EXPECT_EQ(f.poll_keys(), 0);

    keys.push({platform::kScanUp, 0});
    keys.push({platform::kScanUp, 0});
    EXPECT_EQ(f.poll_keys(), platform::kScanUp);
    EXPECT_EQ(f.tweak_y, 0);

    // Other keys are taken and returned without effect.
    keys.push({0x1E, 'a'});
    EXPECT_EQ(f.poll_keys(), 0x1E);
    EXPECT_EQ(f.tweak_y, 0);
    EXPECT_EQ(f.poll_keys(), 0);

    f.tweak_y = 32767;
    keys.push({platform::kScanDown, 0});
    f.poll_keys();
    EXPECT_EQ(f.tweak_y, -32768);
}

TEST(PollKeys, TickLimitActsAsEsc) {
    Pacing p(3);
    core::reset_tick_count();
    core::tick_callback();
    core::tick_callback();
    EXPECT_EQ(p.pacing.poll_keys(), 0);
    core::tick_callback();
    EXPECT_EQ(p.pacing.poll_keys(), platform::kScanEsc);
    EXPECT_TRUE(p.pacing.end_frame(core::FrameOrder::kRetraceFirst));
    EXPECT_EQ(p.pacing.frame_count, 1u);
    core::reset_tick_count();
}

TEST(EndFrame, EscReportsTheEndOfTheShow) {
    Pacing p;
    EXPECT_FALSE(p.pacing.end_frame(core::FrameOrder::kPresentFirst));
    p.machine.keyboard.push({platform::kScanEsc, 0x1B});
    EXPECT_TRUE(p.pacing.end_frame(core::FrameOrder::kRetraceFirst));
    EXPECT_EQ(p.pacing.frame_count, 2u);
}

TEST(TickTimer, InstallsAt70HzAndRefusalEndsTheStartUp) {
    testing_support::FakePlatform machine;
    core::install_tick_timer(machine.platform);
    ASSERT_EQ(machine.timer.callbacks.size(), 1u);
    EXPECT_EQ(machine.timer.callbacks[0].second, 17045u);
    core::remove_tick_timer(machine.platform);
    EXPECT_TRUE(machine.timer.callbacks.empty());

    machine.timer.refuse = true;
    EXPECT_THROW(core::install_tick_timer(machine.platform), platform::Exit);
    EXPECT_EQ(machine.console.take(), "    \xFE Timer ERROR!!!\r\n");
}

}  // namespace
