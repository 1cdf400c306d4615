// Seeking: any tick of the show, or a scene's first frame, with the timeline, the counters and the
// pictures of a run from the start, while drawing only what the moment still shows.
#include "show/seek.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <vector>

#include "show/driver.h"
#include "show/scenes.h"
#include "show_fixture.h"

namespace {

using show_testing::DigestPacing;
using show_testing::kCloseSyncs;

// Where each frame of a run from the start begins: its timeline and counters, by the tick it is
// drawn for (the first frame of that tick when a scene ends mid-frame).
struct FrameStart {
    show::Timeline timeline;
    std::uint32_t sync_count;
    std::uint16_t sync_tick;
};

constexpr std::uint16_t kEnd = 2330;

struct FromTheStart {
    std::map<std::uint16_t, FrameStart> starts;
    std::map<int, std::pair<std::uint16_t, std::uint16_t>> scenes;  // first and last tick shown
    std::map<std::uint16_t, std::uint64_t> digests;
};

const FromTheStart& from_the_start() {
    static const FromTheStart run = [] {
        FromTheStart r;
        show_testing::SmallShow& s = show_testing::small_show();
        s.reset();
        show::Stage stage = s.stage();
        show::Timeline timeline;
        DigestPacing pacing(s);
        pacing.sync_at = kCloseSyncs;
        pacing.esc_at_tick = kEnd;
        do {
            const FrameStart start{timeline, s.sync_count.load(), s.sync_tick.load()};
            r.starts.try_emplace(pacing.now, start);
        } while (show::run_frame(stage, timeline, pacing) != show::FrameResult::kEsc);
        for (const show_testing::Shown& f : pacing.shown) {
            auto [it, added] = r.scenes.try_emplace(f.scene, f.tick, f.tick);
            it->second.second = f.tick;
        }
        r.digests = pacing.digests;
        return r;
    }();
    return run;
}

// Seeks from the show's start; then the next `frames` presented frames, as digests by tick.
struct Landed {
    show::SeekResult result;
    show::Timeline timeline;
    std::uint16_t now;
    std::uint32_t sync_count;
    std::uint16_t sync_tick;
    std::map<std::uint16_t, std::uint64_t> digests;
};

Landed seek_and_play(const show::SeekTarget& target, int frames) {
    show_testing::SmallShow& s = show_testing::small_show();
    s.reset();
    show::Stage stage = s.stage();
    Landed l;
    DigestPacing pacing(s);
    pacing.sync_at = kCloseSyncs;
    pacing.keep = false;
    l.result = show::seek(stage, l.timeline, pacing, target);
    l.now = pacing.now;
    l.sync_count = s.sync_count;
    l.sync_tick = s.sync_tick;
    pacing.keep = true;
    const show::Timeline landed = l.timeline;
    while (int(pacing.digests.size()) < frames) show::run_frame(stage, l.timeline, pacing);
    l.digests = pacing.digests;
    l.timeline = landed;
    return l;
}

void expect_as_from_the_start(const Landed& l, std::uint16_t tick, const char* where) {
    const FromTheStart& run = from_the_start();
    const FrameStart& start = run.starts.at(tick);
    EXPECT_EQ(l.now, tick) << where;
    EXPECT_TRUE(l.timeline == start.timeline) << "timeline at " << where;
    EXPECT_EQ(l.sync_count, start.sync_count) << where;
    EXPECT_EQ(l.sync_tick, start.sync_tick) << where;
    for (const auto& [t, digest] : l.digests)
        EXPECT_EQ(digest, run.digests.at(t)) << where << ": the frame of tick " << t;
}

// Every scene at its first tick, just after, in its middle and at its end; the scenes that read
// what their own earlier frames left (the sunrise's feedback, the sun growing over it, the
// tiles' leftovers, the last scene's fading) late in them too, and the photo wall's echo at every
// tick of a turn of its ring.
TEST(Seeking, AnyTickHasTheStateAndPicturesOfTheRunFromTheStart) {
    const FromTheStart& run = from_the_start();
    ASSERT_EQ(run.scenes.size(), 20u);
    std::set<std::uint16_t> ticks;
    for (const auto& [scene, span] : run.scenes) {
        const auto [first, last] = span;
        for (int t : {int(first), first + 1, first + 2, (first + last) / 2, last - 1, int(last)})
            if (t >= first && t <= last) ticks.insert(std::uint16_t(t));
        if (show::scene(scene).memory == show::Memory::kWhole)
            for (int t : {last - 2, last - 5, (first + 3 * last) / 4})
                ticks.insert(std::uint16_t(t));
    }
    const std::uint16_t wall = run.scenes.at(6).first;
    for (int t = wall + 20; t < wall + 40; ++t) ticks.insert(std::uint16_t(t));
    for (int t = run.scenes.at(7).first - 3; t < run.scenes.at(7).first + 20; ++t)
        ticks.insert(std::uint16_t(t));
    ticks.erase(kEnd - 1);  // the run's last frame has none after it to compare
    for (std::uint16_t t : ticks) {
        const Landed l = seek_and_play(show::SeekTarget::at_tick(t), 2);
        EXPECT_EQ(l.result.end, show::SeekEnd::kReached);
        const std::string where = "tick " + std::to_string(t);
        expect_as_from_the_start(l, t, where.c_str());
    }
}

// Only the frames whose pictures are still on screen are drawn: none before a scene that draws
// all it shows anew, the whole sunrise before the fade that grows its sun over it.
TEST(Seeking, DrawsOnlyWhatTheMomentStillShows) {
    const FromTheStart& run = from_the_start();
    struct Case {
        show::SeekTarget target;
        std::uint32_t drawn;
    };
    const std::uint16_t grid = run.scenes.at(19).first, fade = run.scenes.at(2).first;
    const std::uint16_t cloud = run.scenes.at(20).first;
    const Case cases[] = {
        {show::SeekTarget::at_tick(grid + 10u), 2},  // the last scene may begin next
        {show::SeekTarget::at_tick(run.scenes.at(8).first + 10u), 0},
        // From the show's start: one frame a tick, and at the fade's first tick two (the sunrise
        // ends in the middle of its frame).
        {show::SeekTarget::at_tick(fade + 3u), fade + 4u},
        {show::SeekTarget::at_tick(run.scenes.at(6).first + 40u), show::kEchoFrames},
        {show::SeekTarget::at_tick(cloud + 5u), 2 + 5},
        {show::SeekTarget::at_scene(20), 2},
    };
    for (const Case& c : cases) {
        const Landed l = seek_and_play(c.target, 1);
        EXPECT_EQ(l.result.drawn, c.drawn) << "tick " << l.now;
    }
}

TEST(Seeking, ATickPastTheLastScenesEndIsNotReached) {
    show_testing::SmallShow& s = show_testing::small_show();
    const std::uint16_t cloud = from_the_start().scenes.at(20).first;
    auto seek_to = [&](std::uint32_t tick, std::uint32_t last_scene_ticks) {
        s.reset();
        show::Stage stage = s.stage();
        show::Timeline timeline;
        show_testing::FakePacing pacing(s);
        pacing.sync_at = kCloseSyncs;
        show::SeekLimits limits;
        limits.last_scene_ticks = last_scene_ticks;
        return show::seek(stage, timeline, pacing, show::SeekTarget::at_tick(tick), limits);
    };
    // A run that ends 30 ticks into the last scene shows its frames up to the 30th.
    EXPECT_EQ(seek_to(cloud + 29u, 30).end, show::SeekEnd::kReached);
    const show::SeekResult past = seek_to(cloud + 30u, 30);
    EXPECT_EQ(past.end, show::SeekEnd::kPastEnd);
    EXPECT_EQ(past.last_tick, cloud + 29u);
    EXPECT_EQ(past.drawn, 0u);
    // With no time at all in it, its first frame is still shown.
    EXPECT_EQ(seek_to(cloud, 0).end, show::SeekEnd::kReached);
    EXPECT_EQ(seek_to(cloud + 1u, 0).end, show::SeekEnd::kPastEnd);
}

}  // namespace
