// Virtual time: actors in time order, timer periods, the retrace's one-tick steps.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/clock.h"
#include "host/pc.h"
#include "host/timer.h"
#include "platform/timing.h"
#include "video/video.h"

namespace {

// Acts at fixed offsets from a base time and writes its name into a shared log.
class ListActor : public host::TimedActor {
  public:
    // The times are absolute clock values and must ascend, since they are handed out strictly by
    // index. The log is held by reference, so it must outlive the actor.
    ListActor(std::string name, std::vector<std::uint64_t> times, std::vector<std::string>& log)
        : name_(std::move(name)), times_(std::move(times)), log_(log) {}
    // After the last time it answers with the largest value, which no wait in these tests reaches,
    // so the actor is never due again.
    std::uint64_t next_event() override {
        return next_ < times_.size() ? times_[next_] : UINT64_MAX;
    }
    void run_event() override {
        // The clock must already stand at the event's own time when the actor runs, not at the
        // time being waited for.
        EXPECT_EQ(host::clock().now(), times_[next_]) << name_;
        log_.push_back(name_ + "@" + std::to_string(times_[next_]));
        // Advancing comes last because the lines above still read the current time; without it the
        // same event would stay due.
        ++next_;
    }

  private:
    std::string name_;
    std::vector<std::uint64_t> times_;
    std::size_t next_ = 0;
    std::vector<std::string>& log_;
};

TEST(VirtualClock, RunsEventsInTimeOrderTiesByAddition) {
    host::use_virtual_clock(true);
    host::Clock& clock = host::clock();
    ASSERT_TRUE(clock.is_virtual());
    // All times are counted from the present one, so the test does not need the clock to start at
    // 0.
    const std::uint64_t base = clock.now();
    std::vector<std::string> log;
    ListActor a("a", {base + 10, base + 30}, log);
    ListActor b("b", {base + 10, base + 20, base + 40}, log);
    clock.add_actor(&a);
    clock.add_actor(&b);
    // An event due exactly at the end of the wait still runs, so a's at base + 30 is logged, while
    // b's at base + 40 stays pending. At base + 10 both are due, and a goes first because it was
    // added first.
    clock.wait_until(base + 30);
    EXPECT_EQ(clock.now(), base + 30);
    const std::vector<std::string> expected = {
        "a@" + std::to_string(base + 10), "b@" + std::to_string(base + 10),
        "b@" + std::to_string(base + 20), "a@" + std::to_string(base + 30)};
    EXPECT_EQ(log, expected);
    // Waiting for a time already past changes nothing.
    clock.wait_until(base + 5);
    EXPECT_EQ(clock.now(), base + 30);
    // The clock was given pointers to locals, so they are taken out before the test ends. This
    // also drops b's pending event: the log still has four entries after base + 100.
    clock.remove_actor(&a);
    clock.remove_actor(&b);
    clock.wait_until(base + 100);
    EXPECT_EQ(log.size(), 4u);
}

// The callbacks take no argument, so what they record has to live outside the test.
std::vector<std::uint64_t> calls_a, calls_b;
void callback_a() {
    calls_a.push_back(host::clock().now());
}
void callback_b() {
    calls_b.push_back(host::clock().now());
}
void callback_c() {}
void callback_d() {}
void callback_e() {}

// Removes the test's callbacks however the test ends, so no timer outlives it.
struct RemoveCallbacks {
    // A failed ASSERT returns from the test early, and the destructor still runs then. It also
    // removes callbacks that were refused or are already gone, so it relies on removal accepting
    // those.
    ~RemoveCallbacks() {
        for (auto callback : {callback_a, callback_b, callback_c, callback_d, callback_e})
            host::remove_timer_callback(callback);
    }
};

TEST(TimerService, CallsEachCallbackOncePerPeriod) {
    const RemoveCallbacks remove;
    calls_a.clear();
    calls_b.clear();
    host::use_virtual_clock(true);
    host::Clock& clock = host::clock();
    const std::uint64_t base = clock.now();
    ASSERT_TRUE(host::add_timer_callback(callback_a, 17045));
    ASSERT_TRUE(host::add_timer_callback(callback_b, 1000));
    // A period of 0 is refused without using up a place: c and d can still be added after it, and
    // only e, the fifth, is turned away.
    EXPECT_FALSE(host::add_timer_callback(callback_c, 0));
    ASSERT_TRUE(host::add_timer_callback(callback_c, 5));
    ASSERT_TRUE(host::add_timer_callback(callback_d, 5));
    EXPECT_FALSE(host::add_timer_callback(callback_e, 5));  // four at most
    // These go before time moves, as a period of 5 would mean 10227 calls to each during the wait
    // below.
    host::remove_timer_callback(callback_c);
    host::remove_timer_callback(callback_d);

    clock.wait_until(base + 3 * 17045);
    EXPECT_EQ(calls_a,
              (std::vector<std::uint64_t>{base + 17045, base + 2 * 17045, base + 3 * 17045}));
    // 3 * 17045 = 51135 ticks hold 51 whole periods of 1000. Each call must fall on an exact
    // multiple, so no error may build up from one call to the next.
    ASSERT_EQ(calls_b.size(), 51u);
    for (std::size_t i = 0; i < calls_b.size(); ++i) EXPECT_EQ(calls_b[i], base + 1000 * (i + 1));

    host::remove_timer_callback(callback_a);
    host::remove_timer_callback(callback_b);
    clock.wait_until(base + 10 * 17045);
    EXPECT_EQ(calls_a.size(), 3u);
}

// Atomic because the timer's thread counts while the test's thread reads.
std::atomic<int> real_calls{0};
void count_real_call() {
    ++real_calls;
}

TEST(TimerService, RealTimeThreadStopsWhenRemoved) {
    host::use_virtual_clock(false);
    ASSERT_TRUE(host::add_timer_callback(count_real_call, platform::kPitHz / 1000));
    // The deadline ends the wait if the calls never come, so the test fails instead of hanging.
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (real_calls < 5 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host::remove_timer_callback(count_real_call);
    // Read only after the removal has returned. A call still running at that point could raise the
    // count later, so the check below needs removal to let none through; the 20 ms pause spans
    // about twenty periods.
    const int calls = real_calls;
    EXPECT_GE(calls, 5);
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    EXPECT_EQ(real_calls, calls);
}

// On the real clock time moves only outside a pause: paused, the count stands; resumed, it goes
// on from that count, the pause's time left out.
TEST(RealClock, StandsStillWhilePausedAndGoesOnFromThere) {
    host::use_virtual_clock(false);
    using namespace std::chrono_literals;
    std::this_thread::sleep_for(300ms);  // time for a clock that kept its start to jump by
    host::pause_clock(true);
    ASSERT_TRUE(host::clock_paused());
    const std::uint64_t paused = host::clock().now();
    std::this_thread::sleep_for(500ms);
    EXPECT_EQ(host::clock().now(), paused);
    host::pause_clock(false);
    const std::uint64_t resumed = host::clock().now();
    // Going on from the count it stood at: a scheduler's hiccup here is far below a pause's.
    EXPECT_GE(resumed, paused);
    EXPECT_LT(resumed - paused, platform::kPitHz / 5) << "the clock jumped at the resume";
}

TEST(Retrace, HeadlessFramesAreOneTickApart) {
    host::use_virtual_clock(true);
    host::Clock& clock = host::clock();
    host::Pc pc(host::card_profile("vbe2"), clock);
    // The first wait brings the clock to a multiple of the tick period from wherever it stood.
    // Each later wait starts exactly on such a multiple and must still move on one whole period,
    // not return at once.
    video::wait_retrace(pc);
    const std::uint64_t first = clock.now();
    EXPECT_EQ(first % platform::kTickPeriod, 0u);
    for (int i = 1; i <= 5; ++i) {
        video::wait_retrace(pc);
        EXPECT_EQ(clock.now(), first + std::uint64_t(i) * platform::kTickPeriod);
    }
}

}  // namespace
