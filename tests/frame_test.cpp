// The tick's sync bookkeeping, key polling and the frame-rate report.
#include "core/frame.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "core/sync_count.h"
#include "host/console.h"
#include "host/keyboard.h"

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
    std::FILE* out = std::tmpfile();
    host::set_raw_console(true);
    host::set_console_stream(out);
    core::frame_count = 1000;
    core::tick_count = 300;
    core::tick_count_wide = 300;
    core::compute_frame_rate();
    core::print_frame_rate();
    host::set_console_stream(nullptr);
    std::rewind(out);
    char buffer[64] = {};
    const std::size_t n = std::fread(buffer, 1, sizeof buffer, out);
    std::fclose(out);
    EXPECT_EQ(std::string(buffer, n), "\r\n    \xFE FPS: 233\r\n");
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
    core::flush_keyboard();
    core::tweak_y = 0;
    EXPECT_EQ(core::poll_keys(), 0);
    EXPECT_EQ(core::tweak_y, 0);

    // Ten quick Down presses within one frame: the first is acted on, the rest are dropped.
    for (int i = 0; i < 10; ++i) host::push_key({host::kScanDown, 0});
    EXPECT_EQ(core::poll_keys(), host::kScanDown);
    EXPECT_EQ(core::tweak_y, 1);
    EXPECT_EQ(core::poll_keys(), 0);

    host::push_key({host::kScanUp, 0});
    host::push_key({host::kScanUp, 0});
    EXPECT_EQ(core::poll_keys(), host::kScanUp);
    EXPECT_EQ(core::tweak_y, 0);

    // Other keys are taken and returned without effect.
    host::push_key({0x1E, 'a'});
    EXPECT_EQ(core::poll_keys(), 0x1E);
    EXPECT_EQ(core::tweak_y, 0);
    EXPECT_EQ(core::poll_keys(), 0);

    core::tweak_y = 32767;
    host::push_key({host::kScanDown, 0});
    core::poll_keys();
    EXPECT_EQ(core::tweak_y, -32768);
}

TEST(PollKeys, TickLimitActsAsEsc) {
    core::flush_keyboard();
    core::set_tick_limit(3);
    core::reset_tick_count();
    core::tick_callback();
    core::tick_callback();
    EXPECT_EQ(core::poll_keys(), 0);
    core::tick_callback();
    EXPECT_EQ(core::poll_keys(), host::kScanEsc);
    core::set_tick_limit(std::nullopt);
    EXPECT_EQ(core::poll_keys(), 0);
}

}  // namespace
