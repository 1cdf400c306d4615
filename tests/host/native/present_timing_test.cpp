// The window's presentation on a simulated display: a show at 70 Hz whose pictures come 1 to
// 5 ms late, a presenter that wakes 1 to 5 ms late, and displays of 60, 70, 75 and 144 Hz, with
// the refreshes waited for (vsync) or made by the presenter's own clock.
#include "host/native/present_timing.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <deque>
#include <map>
#include <random>
#include <string>
#include <vector>

namespace {

using platform::kPitHz;
using platform::kTickPeriod;

constexpr double kCountsPerMs = kPitHz / 1000.0;

struct Arrival {
    double at;            // when the picture is in the mailbox
    std::uint64_t frame;  // the display frame it belongs to
    int tick;
};

// The show: frame k begins at first + k x kTickPeriod with tick k, and its picture is finished
// one frame later, 1 to 5 ms late.
std::vector<Arrival> show_pictures(std::uint64_t first, int frames, std::mt19937& rng) {
    std::uniform_real_distribution<double> late(1 * kCountsPerMs, 5 * kCountsPerMs);
    std::vector<Arrival> pictures;
    for (int k = 0; k < frames; ++k) {
        const std::uint64_t frame = first + std::uint64_t(k) * kTickPeriod;
        pictures.push_back({double(frame + kTickPeriod) + late(rng), frame, k});
    }
    return pictures;
}

// The mailbox as the presenter sees it at a moment: the four newest pictures finished by then.
struct Mailbox {
    const std::vector<Arrival>& pictures;
    std::vector<std::optional<std::uint64_t>> frames(double at, std::vector<int>& ticks) const {
        std::vector<std::optional<std::uint64_t>> f;
        ticks.clear();
        for (const Arrival& a : pictures) {
            if (a.at > at) break;
            f.push_back(a.frame);
            ticks.push_back(a.tick);
        }
        if (f.size() > 4) {
            f.erase(f.begin(), f.end() - 4);
            ticks.erase(ticks.begin(), ticks.end() - 4);
        }
        return f;
    }
    std::optional<std::uint64_t> newest(double at) const {
        std::optional<std::uint64_t> n;
        for (const Arrival& a : pictures)
            if (a.at <= at) n = a.frame;
        return n;
    }
    // When the first picture after `frame` comes.
    double next_after(std::uint64_t frame) const {
        for (const Arrival& a : pictures)
            if (a.frame > frame) return a.at;
        return 1e300;
    }
};

// The picture a refresh at `refresh` shows when chosen at `at`, waiting until `give_up` for a
// picture still due; the one shown before (`shown`, its frame and tick) when none is chosen.
struct Shown {
    std::optional<std::uint64_t> frame;
    int tick = -1;
};
Shown choose(const Mailbox& box, std::uint64_t refresh, double at, double give_up, Shown shown,
             double period) {
    const std::optional<std::uint64_t> newest = box.newest(at);
    if (host::later_picture_due(newest, refresh))
        at = std::max(at, std::min(give_up, box.next_after(newest.value_or(0))));
    std::vector<int> ticks;
    const auto frames = box.frames(at, ticks);
    const auto i = host::picture_for_refresh(
        frames, refresh, host::about_the_card_rate(period) ? shown.frame : std::nullopt);
    // Never back to an older picture than the one shown.
    if (!i || (shown.frame && *frames[*i] < *shown.frame)) return shown;
    return {frames[*i], ticks[*i]};
}

// The ticks the display shows at each of its refreshes (a refresh without a new picture shows
// the one before), by the presenter's own clock at the display's rate.
std::vector<int> own_clock_run(double hz, int frames, std::mt19937& rng) {
    const std::uint64_t first = 5 * kTickPeriod + 1234;
    const std::vector<Arrival> pictures = show_pictures(first, frames, rng);
    const Mailbox box{pictures};
    std::uniform_real_distribution<double> late(1 * kCountsPerMs, 5 * kCountsPerMs);
    host::OwnRefreshes own(kPitHz / hz);
    own.advance(first);
    std::vector<int> shown;
    Shown last;
    const double end = pictures.back().at;
    while (own.due() < end) {
        const std::uint64_t due = own.due();
        const double woke = double(due) + late(rng);
        if (const auto newest = box.newest(woke)) own.follow(*newest);
        if (own.due() != due) continue;  // moved to where the frames are: sleep again
        last = choose(box, due, woke, double(due) + kTickPeriod / 2.0, last, own.period());
        shown.push_back(last.tick);
        own.advance(std::uint64_t(woke));
    }
    return shown;
}

// The same, waiting for the display's refreshes, which come exactly `hz` a second; the
// presenter learns them from its presentations, which return 1 to 5 ms after each refresh.
std::vector<int> vsync_run(double hz, int frames, double phase, std::mt19937& rng) {
    const std::uint64_t first = 5 * kTickPeriod + 1234;
    const std::vector<Arrival> pictures = show_pictures(first, frames, rng);
    const Mailbox box{pictures};
    std::uniform_real_distribution<double> late(1 * kCountsPerMs, 5 * kCountsPerMs);
    const double period = kPitHz / hz;
    const double ns = 1e9 / kPitHz;
    host::VblankClock vblank(1e9 / std::round(hz));  // the rate as reported: whole hertz
    std::map<std::int64_t, int> shown_at;
    Shown last;
    const double start = double(first) + phase * period;
    for (int j = 0; start + j * period < pictures.back().at; ++j) {
        const double returned = start + j * period + late(rng);
        vblank.observe(returned * ns);
        // Chosen now for the next refresh, waiting for a due picture until 2 ms before it.
        const double next = vblank.next() / ns;
        last = choose(box, std::uint64_t(next), returned, next - 2 * kCountsPerMs, last,
                      vblank.period() / ns);
        shown_at[j + 1] = last.tick;
    }
    EXPECT_TRUE(vblank.waits());
    std::vector<int> shown;
    for (const auto& [refresh, tick] : shown_at) shown.push_back(tick);
    return shown;
}

// How the ticks move from refresh to refresh, after the first second (the clocks settle).
std::vector<int> steps(const std::vector<int>& shown, double hz) {
    std::vector<int> s;
    for (std::size_t i = std::size_t(hz) + 1; i < shown.size(); ++i)
        s.push_back(shown[i] - shown[i - 1]);
    return s;
}

// The refreshes each tick is shown at, after the first second.
std::vector<int> showings(const std::vector<int>& shown, double hz) {
    std::map<int, int> count;
    for (std::size_t i = std::size_t(hz); i < shown.size(); ++i) ++count[shown[i]];
    std::vector<int> c;
    for (const auto& [tick, n] : count) c.push_back(n);
    // The first and last ticks are cut off by the window of refreshes counted.
    return c.size() > 2 ? std::vector<int>(c.begin() + 1, c.end() - 1) : c;
}

void expect_rules(const std::vector<int>& shown, double hz, const std::string& what) {
    ASSERT_GT(shown.size(), std::size_t(3 * hz)) << what;
    const std::vector<int> s = steps(shown, hz);
    if (hz >= 69.9 && hz <= 70.1) {
        // Each tick exactly once.
        for (int d : s) ASSERT_EQ(d, 1) << what;
    } else if (hz < 70) {
        // One tick in seven left out, never two in a row, spread evenly.
        int since_skip = 100;
        for (int d : s) {
            ASSERT_TRUE(d == 1 || d == 2) << what << ": a step of " << d;
            if (d == 2) {
                ASSERT_GE(since_skip, 5) << what << ": ticks left out too close together";
                since_skip = 0;
            }
            ++since_skip;
        }
    } else {
        // Each tick 1 to 3 times, at most once more than its neighbours.
        for (int d : s) ASSERT_TRUE(d == 0 || d == 1) << what << ": a step of " << d;
        const std::vector<int> c = showings(shown, hz);
        const auto [least, most] = std::minmax_element(c.begin(), c.end());
        EXPECT_GE(*least, 1) << what;
        EXPECT_LE(*most, 3) << what;
        EXPECT_LE(*most - *least, 1) << what;
        for (std::size_t i = 1; i < c.size(); ++i) EXPECT_LE(std::abs(c[i] - c[i - 1]), 1) << what;
    }
}

TEST(PresentTiming, EachDisplayRateShowsTheTicksEvenly) {
    const int frames = 70 * 30;  // 30 seconds of show
    for (const double hz : {60.0, 70.0, 75.0, 144.0, 120.0, 59.94}) {
        std::mt19937 rng(unsigned(hz * 100));
        expect_rules(vsync_run(hz, frames, 0.4, rng), hz, "vsync at " + std::to_string(hz) + " Hz");
        expect_rules(own_clock_run(hz, frames, rng), hz,
                     "own clock at " + std::to_string(hz) + " Hz");
    }
    // The presenter's own clock at the card's rate, where the display does not say its own.
    std::mt19937 rng(7);
    expect_rules(own_clock_run(double(kPitHz) / kTickPeriod, frames, rng), 70.0,
                 "own clock at the card's rate");
}

TEST(PresentTiming, APictureIsShownOnlyOnceItsLatencyHasPassed) {
    const std::uint64_t f = 100 * kTickPeriod;
    const std::vector<std::optional<std::uint64_t>> frames = {f, f + kTickPeriod, std::nullopt,
                                                              f - kTickPeriod};
    EXPECT_EQ(host::picture_for_refresh(frames, f + host::kShowLatency - 1), 3u);
    EXPECT_EQ(host::picture_for_refresh(frames, f + host::kShowLatency), 0u);
    EXPECT_EQ(host::picture_for_refresh(frames, f + kTickPeriod + host::kShowLatency), 1u);
    EXPECT_EQ(host::picture_for_refresh(frames, f), std::nullopt);
    EXPECT_FALSE(host::later_picture_due(f, f + kTickPeriod + host::kShowLatency - 1));
    EXPECT_TRUE(host::later_picture_due(f, f + kTickPeriod + host::kShowLatency));
    EXPECT_TRUE(host::later_picture_due(std::nullopt, 0));
}

TEST(PresentTiming, PresentationsThatDoNotWaitAreSeen) {
    host::VblankClock vblank(1e9 / 60);
    for (int i = 0; i < 20; ++i) vblank.observe(i * 0.3e6);  // every 0.3 ms
    EXPECT_FALSE(vblank.waits());
}

}  // namespace
