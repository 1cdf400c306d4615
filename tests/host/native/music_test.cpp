// The music player: sync rows found in the raw pattern data, counted as rows start however the
// song gets there, heard rather than mixed, and the same on every headless run.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <fstream>
#include <map>
#include <thread>

#include "base/little_endian.h"
#include "formats/xm_sync.h"
#include "host/native/module_player.h"
#include "host/native/output_file.h"
#include "platform/timing.h"
#include "program_run.h"
#include "step_clock.h"
#include "xm_writer/xm_writer.h"

namespace {

using xm_writer::XmCell;
using xm_writer::XmModule;
using xm_writer::XmPattern;

constexpr std::uint8_t kW = 32, kE = 14, kBreak = 0x0D, kJump = 0x0B;

// A module of `patterns` with one looping sine instrument, two channels, speed 2.
XmModule small_module(std::vector<XmPattern> patterns, std::vector<std::uint8_t> orders,
                      std::uint16_t restart = 0, std::uint16_t speed = 2, std::uint16_t bpm = 125) {
    XmModule m;
    m.name = "test";
    m.channels = 2;
    m.speed = speed;
    m.bpm = bpm;
    m.orders = std::move(orders);
    m.restart_position = restart;
    m.patterns = std::move(patterns);
    xm_writer::XmInstrument ins;
    xm_writer::XmSample s;
    for (int i = 0; i < 64; ++i)
        s.data.push_back(std::int16_t(8000 * std::sin(i * 6.2831853 / 64)));
    s.loop = xm_writer::XmLoop::kForward;
    s.loop_start = 0;
    s.loop_length = 64;
    ins.samples.push_back(s);
    m.instruments.push_back(ins);
    return m;
}

XmPattern pattern(int rows, std::map<std::pair<int, int>, XmCell> cells) {
    XmPattern p(rows, 2);
    for (auto& [at, cell] : cells) p.at(at.first, at.second) = cell;
    return p;
}

XmCell fx(std::uint8_t effect, std::uint8_t param) {
    return XmCell{0, 0, 0, effect, param};
}
XmCell note(std::uint8_t n) {
    return XmCell{n, 1, 0, 0, 0};
}

using RowList = std::vector<std::pair<int, int>>;  // (order position, row)

// The sync rows the player starts in its first `ticks` tracker ticks.
RowList sync_starts(const XmModule& module, int ticks) {
    host::TickSequencer seq;
    std::string why;
    EXPECT_TRUE(seq.load(xm_writer::write_xm(module), &why)) << why;
    EXPECT_TRUE(seq.start());
    RowList rows;
    for (int i = 0; i < ticks; ++i) {
        auto tick = seq.next_tick();
        EXPECT_FALSE(tick.samples.empty());
        if (tick.sync_row) rows.push_back({tick.position, tick.row});
    }
    return rows;
}

TEST(MusicSync, CountsEachStartOfASyncRow) {
    struct Case {
        const char* what;
        XmModule module;
        int ticks;
        RowList expected;
    };
    const Case cases[] = {
        {"W and EFx in either channel; both on one row count once",
         small_module({pattern(8, {{{1, 0}, fx(kE, 0xF0)},
                                   {{3, 1}, fx(kW, 0x12)},
                                   {{5, 0}, fx(kE, 0xF7)},
                                   {{5, 1}, fx(kW, 0)}})},
                      {0}),
         16,
         {{0, 1}, {0, 3}, {0, 5}}},
        {"other extended effects and a W parameter elsewhere are not syncs",
         small_module(
             {pattern(4, {{{1, 0}, fx(kE, 0xE0)}, {{2, 0}, fx(kE, 0x0F)}, {{3, 0}, fx(0x0F, 32)}})},
             {0}),
         8,
         {}},
        {"a pattern break lands on a sync row, the rows it skips are not heard",
         small_module({pattern(4, {{{1, 0}, fx(kBreak, 0x02)}, {{2, 0}, fx(kE, 0xF0)}}),
                       pattern(4, {{{1, 0}, fx(kW, 0)}, {{2, 0}, fx(kE, 0xF0)}})},
                      {0, 1}),
         2 * 2 + 2 * 2,
         {{1, 2}}},
        {"a position jump back plays the sync row again",
         small_module({pattern(2, {{{0, 0}, fx(kE, 0xF0)}}), pattern(2, {{{1, 0}, fx(kJump, 0)}})},
                      {0, 1}),
         2 * 4 * 2,
         {{0, 0}, {0, 0}}},
        {"an E6x loop starts its sync row on every pass",
         small_module(
             {pattern(4, {{{1, 0}, fx(kE, 0x60)}, {{1, 1}, fx(kE, 0xF0)}, {{2, 0}, fx(kE, 0x62)}})},
             {0}),
         2 * 8,
         {{0, 1}, {0, 1}, {0, 1}}},
        {"a row delayed by EEx starts once",
         small_module({pattern(4, {{{1, 0}, fx(kE, 0xE3)}, {{1, 1}, fx(kE, 0xF0)}})}, {0}),
         2 * (4 + 3),
         {{0, 1}}},
        {"at the song's end it goes on at the restart position",
         small_module({pattern(2, {{{0, 0}, fx(kE, 0xF0)}}), pattern(2, {{{1, 0}, fx(kW, 0)}})},
                      {0, 1}, 1),
         2 * 2 * 4,
         {{0, 0}, {1, 1}, {1, 1}, {1, 1}}},
        {"a pattern only in the pattern list, never in the order list, is not heard",
         small_module({pattern(2, {}), pattern(2, {{{0, 0}, fx(kE, 0xF0)}})}, {0, 0}),
         2 * 2 * 2,
         {}},
    };
    for (const Case& c : cases) EXPECT_EQ(sync_starts(c.module, c.ticks), c.expected) << c.what;
}

TEST(MusicSync, CountsSyncsOfTheOrderList) {
    const XmModule m = small_module({pattern(4, {{{0, 0}, fx(kE, 0xF0)}, {{2, 1}, fx(kW, 0)}}),
                                     pattern(4, {}), pattern(4, {{{3, 0}, fx(kE, 0xF1)}})},
                                    {0, 1, 0, 0});
    auto scan = formats::scan_xm(xm_writer::write_xm(m));
    ASSERT_TRUE(scan);
    EXPECT_EQ(scan->map.syncs_in_order_list(), 6u);  // pattern 2 is never played
    EXPECT_TRUE(scan->map.is_sync_row(2, 3));
    EXPECT_FALSE(scan->map.is_sync_row(2, 4));
    EXPECT_FALSE(scan->map.is_sync_row(3, 0));
}

// The player reads W as an arpeggio, so the copy it gets has no W left: the same song without the
// sync command sounds exactly the same, while EFx stays where it was.
TEST(MusicSync, ClearsEveryWBeforeThePlayerSeesIt) {
    auto with = pattern(4, {{{0, 0}, note(49)},
                            {{0, 1}, fx(kW, 0x37)},
                            {{1, 0}, fx(kW, 0x47)},
                            {{2, 1}, fx(kE, 0xF3)}});
    auto without = with;
    without.at(0, 1) = {};
    without.at(1, 0) = {};
    const auto bytes = xm_writer::write_xm(small_module({with}, {0}));
    const auto plain = xm_writer::write_xm(small_module({without}, {0}));

    auto scan = formats::scan_xm(bytes);
    ASSERT_TRUE(scan);
    auto rescan = formats::scan_xm(scan->playable);
    ASSERT_TRUE(rescan);
    EXPECT_EQ(rescan->map.sync_rows[0], (std::vector<bool>{false, false, true, false}));
    std::size_t changed = 0;
    for (std::size_t i = 0; i < bytes.size(); ++i) changed += bytes[i] != scan->playable[i];
    EXPECT_EQ(changed, 4u);  // two effect types and two parameters

    host::TickSequencer a, b;
    ASSERT_TRUE(a.load(bytes));
    ASSERT_TRUE(b.load(plain));
    ASSERT_TRUE(a.start());
    ASSERT_TRUE(b.start());
    bool any_sound = false;
    for (int i = 0; i < 8; ++i) {
        auto ta = a.next_tick();
        auto tb = b.next_tick();
        ASSERT_TRUE(
            std::equal(ta.samples.begin(), ta.samples.end(), tb.samples.begin(), tb.samples.end()))
            << "tick " << i;
        for (auto s : ta.samples) any_sound |= s != 0;
    }
    EXPECT_TRUE(any_sound);
}

// Byte offsets into the file the writer makes for small_module with one 4-row pattern.
constexpr std::size_t kVersion = 58, kSongLength = 64, kChannels = 68, kPatternCount = 70;
constexpr std::size_t kPattern = 336, kPacking = kPattern + 4, kRows = kPattern + 5,
                      kPackedSize = kPattern + 7;

TEST(MusicSync, RefusesMalformedModules) {
    const auto good = xm_writer::write_xm(small_module(
        {pattern(4, {{{0, 0}, note(49)}, {{1, 1}, fx(kW, 1)}, {{3, 0}, fx(kE, 0xF0)}})}, {0}));
    ASSERT_TRUE(formats::scan_xm(good));
    ASSERT_EQ(good[kPattern], 9);  // the layout the offsets assume

    struct Case {
        const char* what;
        std::size_t at;
        std::vector<std::uint8_t> bytes;
    };
    const Case cases[] = {
        {"signature", 0, {'X'}},
        {"version 1.03", kVersion, {0x03, 0x01}},
        {"no orders", kSongLength, {0, 0}},
        {"257 orders", kSongLength, {1, 1}},
        {"no channels", kChannels, {0, 0}},
        {"65 channels", kChannels, {65, 0}},
        {"257 patterns", kPatternCount, {1, 1}},
        {"header size past the end", 60, {0xFF, 0xFF, 0xFF, 0x7F}},
        {"pattern header of 8 bytes", kPattern, {8, 0, 0, 0}},
        {"pattern header past the end", kPattern, {0xFF, 0xFF, 0xFF, 0xFF}},
        {"packing type 1", kPacking, {1}},
        {"no rows", kRows, {0, 0}},
        {"257 rows", kRows, {1, 1}},
        {"packed data past the end", kPackedSize, {0xFF, 0xFF}},
        {"a note cut off by the end of the packed data", kPackedSize, {2, 0}},
    };
    for (const Case& c : cases) {
        auto bad = good;
        std::copy(c.bytes.begin(), c.bytes.end(), bad.begin() + std::ptrdiff_t(c.at));
        std::string why;
        EXPECT_FALSE(formats::scan_xm(bad, &why)) << c.what;
        EXPECT_FALSE(why.empty()) << c.what;
        host::TickSequencer seq;
        EXPECT_FALSE(seq.load(bad)) << c.what;
        EXPECT_FALSE(seq.start()) << c.what;
    }
    // Cut anywhere up to the end of the patterns, the file is refused; cut inside the
    // instruments it is the player's to judge. Neither reads outside the bytes.
    const std::size_t patterns_end = kPattern + 9 + base::load_le16(good.data() + kPackedSize);
    for (std::size_t size = 0; size < good.size(); ++size) {
        const std::vector<std::uint8_t> cut(good.begin(), good.begin() + std::ptrdiff_t(size));
        if (size < patterns_end) {
            EXPECT_FALSE(formats::scan_xm(cut)) << size;
        }
        host::TickSequencer seq;
        if (seq.load(cut) && seq.start()) seq.next_tick();
    }
}

using testing_support::read_file;

// BPM 131 gives ticks of 841.98 samples: the sync rows must fall where the played samples put them.
TEST(MusicHeadless, SyncsTakeEffectAtTheSampleTheirRowStarts) {
    const auto bytes = xm_writer::write_xm(small_module(
        {pattern(8, {{{0, 0}, note(49)}, {{3, 0}, fx(kE, 0xF0)}, {{7, 1}, fx(kW, 0)}})}, {0}, 0, 3,
        131));

    // Where the rows start, in samples, from a plain render.
    std::vector<std::uint64_t> sync_samples;
    std::vector<std::int16_t> reference;
    {
        host::TickSequencer seq;
        ASSERT_TRUE(seq.load(bytes));
        ASSERT_TRUE(seq.start());
        for (int i = 0; i < 3 * 8 * 2; ++i) {
            auto tick = seq.next_tick();
            if (tick.sync_row) sync_samples.push_back(reference.size() / 2);
            reference.insert(reference.end(), tick.samples.begin(), tick.samples.end());
        }
    }
    ASSERT_EQ(sync_samples.size(), 4u);

    const std::string wav = std::string(SUNRISE_BINARY_DIR) + "/music_test_headless.wav";
    std::vector<std::uint8_t> first_file;
    for (int run = 0; run < 2; ++run) {
        testing_support::ActorClock clock;
        clock.wait_until(1000);  // the music starts later than the clock
        host::ModulePlayer player;
        EXPECT_EQ(player.open(true, &clock), "No sound");
        const host::InputFiles no_inputs;
        host::Outputs outputs;
        ASSERT_EQ(player.write_wav(wav, no_inputs, outputs), "");
        ASSERT_TRUE(player.load(bytes));
        std::atomic<std::uint32_t> count{0};
        ASSERT_TRUE(player.start(count));
        for (std::size_t i = 0; i < sync_samples.size(); ++i) {
            // The first PIT count at or after the row's first sample.
            const std::uint64_t due =
                1000 +
                (sync_samples[i] * platform::kPitHz + platform::kMixRate - 1) / platform::kMixRate;
            clock.wait_until(due - 1);
            EXPECT_EQ(count.load(), i) << "sync " << i;
            clock.wait_until(due);
            EXPECT_EQ(count.load(), i + 1) << "sync " << i;
        }
        const std::uint64_t end = 1000 + 100 * platform::kTickPeriod + 7;
        clock.wait_until(end);
        player.stop();
        EXPECT_EQ(player.wav_error(), "");
        EXPECT_EQ(outputs.commit(), "");

        const auto file = read_file(wav);
        const std::uint64_t frames = (end - 1000) * platform::kMixRate / platform::kPitHz;
        ASSERT_EQ(file.size(), 44 + frames * 4);
        EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
        EXPECT_EQ(std::string(file.begin() + 36, file.begin() + 40), "data");
        for (std::size_t i = 0; i < std::min<std::size_t>(frames * 2, reference.size()); ++i) {
            const std::int16_t s = std::int16_t(base::load_le16(file.data() + 44 + 2 * i));
            ASSERT_EQ(s, reference[i]) << "sample " << i;
        }
        if (run == 0) {
            first_file = file;
        } else {
            EXPECT_EQ(file, first_file) << "two runs differ";
        }
    }
    std::remove(wav.c_str());
}

// When the sync rows come, from the player's timing of each order position: rows of 0.12 s at
// speed 6 and 125 BPM, 0.2 s from the second position on, where the tempo drops to 75 BPM.
TEST(MusicSync, SyncRowsAreTimedFromTheSongsStart) {
    host::ModulePlayer player;
    player.open(false, nullptr);
    const auto bytes = xm_writer::write_xm(small_module(
        {pattern(8, {{{3, 1}, fx(kE, 0xF0)}}),
         pattern(8, {{{0, 1}, fx(0x0F, 75)}, {{0, 0}, fx(kE, 0xF0)}, {{5, 1}, fx(kW, 0)}})},
        {0, 1, 0}, 0, 6, 125));
    ASSERT_TRUE(player.load(bytes));
    const std::vector<double>& times = player.sync_times().seconds;
    ASSERT_GE(times.size(), 4u);
    EXPECT_NEAR(times[0], 3 * 0.12, 1e-3);
    EXPECT_NEAR(times[1], 8 * 0.12, 1e-3);
    EXPECT_NEAR(times[2], 8 * 0.12 + 5 * 0.2, 1e-3);
    EXPECT_NEAR(times[3], 8 * 0.12 + 8 * 0.2 + 3 * 0.2, 1e-3);
    // The song goes on at its start (restart position 0), 8 x 0.12 + 16 x 0.2 s later each turn,
    // so its syncs come again, listed for the first hour only.
    const double turn = 8 * 0.12 + 16 * 0.2;
    ASSERT_EQ(player.sync_times().known_until.has_value(), true);
    EXPECT_NEAR(*player.sync_times().known_until, 3600, turn);
    EXPECT_NEAR(times[4], times[0] + turn, 1e-3);
    EXPECT_NEAR(times[7], times[3] + turn, 1e-3);
    EXPECT_NEAR(times.back(), 3600, turn);
}

// A song whose loop holds no sync row lists each of them once, and all is known of it.
TEST(MusicSync, ALoopWithoutSyncRowsAddsNone) {
    host::ModulePlayer player;
    player.open(false, nullptr);
    const auto bytes = xm_writer::write_xm(
        small_module({pattern(8, {{{3, 1}, fx(kE, 0xF0)}}), pattern(8, {})}, {0, 1}, 1, 6, 125));
    ASSERT_TRUE(player.load(bytes));
    EXPECT_EQ(player.sync_times().seconds.size(), 1u);
    EXPECT_FALSE(player.sync_times().known_until);
}

// Without virtual time the syncs still come: on the sequencer thread with no device, and from
// the sound device (SDL's dummy driver here) once the rows have been heard.
TEST(MusicRealTime, SyncsComeWithAndWithoutADevice) {
    const auto bytes = xm_writer::write_xm(
        small_module({pattern(4, {{{0, 0}, note(49)}, {{1, 1}, fx(kE, 0xF0)}})}, {0}, 0, 1, 250));
    setenv("SDL_AUDIODRIVER", "dummy", 1);
    // Real outputs keep to the host's clock: real time here.
    host::use_virtual_clock(false);
    for (bool device : {false, true}) {
        host::ModulePlayer player;
        const std::string name = player.open(device, nullptr);
        EXPECT_EQ(name, device ? "SDL dummy" : "No sound");
        ASSERT_TRUE(player.load(bytes));
        std::atomic<std::uint32_t> count{0};
        ASSERT_TRUE(player.start(count));
        // A row lasts 10 ms; the song repeats every 40 ms.
        for (int i = 0; i < 500 && count.load() < 3; ++i)
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        player.stop();
        EXPECT_GE(count.load(), 3u) << (device ? "device" : "sequencer");
        const std::uint32_t stopped = count.load();
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        EXPECT_EQ(count.load(), stopped) << "counting after stop";
    }
}

}  // namespace
