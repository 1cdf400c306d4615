// Virtual time: actors in time order, timer periods, the retrace's one-tick steps; real time: waits
// that make the calls due, and a retrace that reads its tick however late its thread wakes.
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <string>
#include <thread>
#include <vector>

#include "host/machine/clock.h"
#include "host/machine/pc.h"
#include "host/machine/timer.h"
#include "platform/timing.h"
#include "video/video.h"

namespace {

// Acts at fixed offsets from a base time and writes its name into a shared log.
class ListActor : public host::TimedActor {
  public:
    ListActor(std::string name, std::vector<std::uint64_t> times, std::vector<std::string>& log)
        : name_(std::move(name)), times_(std::move(times)), log_(log) {}
    std::uint64_t next_event() override {
        return next_ < times_.size() ? times_[next_] : UINT64_MAX;
    }
    void run_event() override {
        EXPECT_EQ(host::clock().now(), times_[next_]) << name_;
        log_.push_back(name_ + "@" + std::to_string(times_[next_]));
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
    const std::uint64_t base = clock.now();
    std::vector<std::string> log;
    ListActor a("a", {base + 10, base + 30}, log);
    ListActor b("b", {base + 10, base + 20, base + 40}, log);
    clock.add_actor(&a);
    clock.add_actor(&b);
    clock.wait_until(base + 30);
    EXPECT_EQ(clock.now(), base + 30);
    const std::vector<std::string> expected = {
        "a@" + std::to_string(base + 10), "b@" + std::to_string(base + 10),
        "b@" + std::to_string(base + 20), "a@" + std::to_string(base + 30)};
    EXPECT_EQ(log, expected);
    // Waiting for a time already past changes nothing.
    clock.wait_until(base + 5);
    EXPECT_EQ(clock.now(), base + 30);
    clock.remove_actor(&a);
    clock.remove_actor(&b);
    clock.wait_until(base + 100);
    EXPECT_EQ(log.size(), 4u);
}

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
    EXPECT_FALSE(host::add_timer_callback(callback_c, 0));
    ASSERT_TRUE(host::add_timer_callback(callback_c, 5));
    ASSERT_TRUE(host::add_timer_callback(callback_d, 5));
    EXPECT_FALSE(host::add_timer_callback(callback_e, 5));  // four at most
    host::remove_timer_callback(callback_c);
    host::remove_timer_callback(callback_d);

    clock.wait_until(base + 3 * 17045);
    EXPECT_EQ(calls_a,
              (std::vector<std::uint64_t>{base + 17045, base + 2 * 17045, base + 3 * 17045}));
    ASSERT_EQ(calls_b.size(), 51u);
    for (std::size_t i = 0; i < calls_b.size(); ++i) EXPECT_EQ(calls_b[i], base + 1000 * (i + 1));

    host::remove_timer_callback(callback_a);
    host::remove_timer_callback(callback_b);
    clock.wait_until(base + 10 * 17045);
    EXPECT_EQ(calls_a.size(), 3u);
}

std::atomic<int> real_calls{0};
void count_real_call() {
    ++real_calls;
}

TEST(TimerService, RealTimeThreadStopsWhenRemoved) {
    host::use_virtual_clock(false);
    ASSERT_TRUE(host::add_timer_callback(count_real_call, platform::kPitHz / 1000));
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(5);
    while (real_calls < 5 && std::chrono::steady_clock::now() < give_up) {
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }
    host::remove_timer_callback(count_real_call);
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
    video::wait_retrace(pc);
    const std::uint64_t first = clock.now();
    EXPECT_EQ(first % platform::kTickPeriod, 0u);
    for (int i = 1; i <= 5; ++i) {
        video::wait_retrace(pc);
        EXPECT_EQ(clock.now(), first + std::uint64_t(i) * platform::kTickPeriod);
    }
}

TEST(RealClock, AWaitRunsTheEventsThatCameDueWhileItSlept) {
    host::use_virtual_clock(false);
    host::Clock& clock = host::clock();
    const std::uint64_t base = clock.now();
    std::vector<std::string> log;
    // Real time only reports the events, so the actor's own check of now() is left out.
    struct Due : host::TimedActor {
        std::uint64_t at;
        std::vector<std::string>& log;
        Due(std::uint64_t t, std::vector<std::string>& l) : at(t), log(l) {}
        std::uint64_t next_event() override { return at; }
        void run_event() override {
            log.push_back(host::clock().now() >= at ? "due" : "early");
            at = UINT64_MAX;
        }
    } due(base + 600, log), later(base + 100000, log);
    clock.add_actor(&due);
    clock.add_actor(&later);
    clock.wait_until(base + 1200);  // about a millisecond
    clock.remove_actor(&due);
    clock.remove_actor(&later);
    EXPECT_EQ(log, std::vector<std::string>{"due"});
    host::use_virtual_clock(true);
}

// Real time as a test script plays it: every wait for a time to come wakes `late` counts after
// it, and then makes the calls that have come due, as the real clock does; time may also pass
// with nobody waiting (a thread that is preempted).
class LateClock final : public host::Clock {
  public:
    std::uint64_t now() override { return now_; }
    void wait_until(std::uint64_t t) override {
        if (t > now_) now_ = t + late;
        while (actor_ && actor_->next_event() <= now_) actor_->run_event();
    }
    bool is_virtual() const override { return false; }
    void add_actor(host::TimedActor* actor) override { actor_ = actor; }
    void remove_actor(host::TimedActor*) override { actor_ = nullptr; }
    void pass(std::uint64_t counts) { now_ += counts; }
    std::uint64_t late = 0;

  private:
    std::uint64_t now_ = 0;
    host::TimedActor* actor_ = nullptr;
};

// The tick timer at its worst: its own thread never runs, so only the clock's waits call it.
class TickTimer final : public host::TimedActor {
  public:
    explicit TickTimer(std::uint64_t first) : next_(first) {}
    std::uint64_t next_event() override { return next_; }
    void run_event() override {
        ++ticks;
        next_ += platform::kTickPeriod;
    }
    int ticks = 0;

  private:
    std::uint64_t next_;
};

// A monitor that keeps the reading thread from the port for a while at each retrace.
class SlowMonitor final : public host::Display {
  public:
    explicit SlowMonitor(LateClock& clock) : clock_(clock) {}
    void mode_changed(host::VesaCard&) override {}
    void retrace(host::VesaCard&) override { clock_.pass(busy); }
    std::uint64_t busy = 0;

  private:
    LateClock& clock_;
};

TEST(Retrace, ALateThreadReadsTheTickItsRetraceBrings) {
    // Whenever the timer was started, the display follows it; the frame's thread wakes late, or
    // is kept from the port between the retrace's start and end, by the counts below (a frame is
    // 17045), yet reads one tick more each frame.
    struct Delay {
        std::uint64_t late, busy;
    };
    const Delay delays[] = {{0, 0},   {600, 0},  {1200, 0}, {6000, 0},    {12000, 0}, {15000, 0},
                            {0, 900}, {0, 1100}, {0, 8000}, {300, 14000}, {0, 0},     {14000, 0}};
    for (const std::uint64_t first_call : {std::uint64_t(17045), std::uint64_t(23000)}) {
        LateClock clock;
        TickTimer timer(first_call);
        clock.add_actor(&timer);
        host::Pc pc(host::card_profile("vbe2"), clock);
        SlowMonitor monitor(clock);
        pc.attach_display(&monitor);
        pc.card().set_display_origin(first_call);
        video::wait_retrace(pc);
        int last = timer.ticks;
        for (const Delay& d : delays) {
            clock.late = d.late;
            monitor.busy = d.busy;
            video::wait_retrace(pc);
            EXPECT_EQ(timer.ticks, last + 1) << "woken " << d.late << " late, kept " << d.busy;
            EXPECT_EQ((pc.card().last_retrace_end() - first_call) % platform::kTickPeriod, 0u);
            last = timer.ticks;
        }
    }
}

}  // namespace
