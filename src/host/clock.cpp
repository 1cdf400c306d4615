// The two clocks: steady real time in timer counts, and virtual time moved by waits.
#include "host/clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

namespace {

using Steady = std::chrono::steady_clock;

// The moment every real-time count is measured from: the first use of the clock.
Steady::time_point real_start() {
    static const Steady::time_point start = Steady::now();
    return start;
}

class RealClock final : public Clock {
  public:
    std::uint64_t now() override {
        const auto ns =
            std::chrono::duration_cast<std::chrono::nanoseconds>(Steady::now() - real_start());
        if (ns.count() <= 0) return 0;
        return std::uint64_t((unsigned __int128)(ns.count()) * kPitHz / 1000000000u);
    }
    void wait_until(std::uint64_t t) override { std::this_thread::sleep_until(real_time_of(t)); }
    bool is_virtual() const override { return false; }
    // In real time every actor runs on its own thread.
    void add_actor(TimedActor*) override {}
    void remove_actor(TimedActor*) override {}
};

class VirtualClock final : public Clock {
  public:
    std::uint64_t now() override { return now_.load(); }

    void wait_until(std::uint64_t t) override {
        for (;;) {
            TimedActor* next = nullptr;
            std::uint64_t when = UINT64_MAX;
            {
                std::lock_guard lock(mutex_);
                // Strictly earlier wins, so ties go to the actor added first.
                for (TimedActor* actor : actors_) {
                    const std::uint64_t e = actor->next_event();
                    if (e < when) {
                        when = e;
                        next = actor;
                    }
                }
            }
            if (next == nullptr || when > t) break;
            // An event reported in the past runs now; time never goes back.
            if (when > now_.load()) now_.store(when);
            next->run_event();
        }
        if (t > now_.load()) now_.store(t);
    }

    bool is_virtual() const override { return true; }

    void add_actor(TimedActor* actor) override {
        std::lock_guard lock(mutex_);
        if (std::find(actors_.begin(), actors_.end(), actor) == actors_.end())
            actors_.push_back(actor);
    }

    void remove_actor(TimedActor* actor) override {
        std::lock_guard lock(mutex_);
        actors_.erase(std::remove(actors_.begin(), actors_.end(), actor), actors_.end());
    }

  private:
    std::atomic<std::uint64_t> now_{0};
    std::mutex mutex_;
    std::vector<TimedActor*> actors_;
};

std::atomic<bool> virtual_chosen{false};

}  // namespace

void use_virtual_clock(bool is_virtual) {
    virtual_chosen = is_virtual;
}

Clock& clock() {
    static RealClock real;
    static VirtualClock virtual_clock;
    if (virtual_chosen.load()) return virtual_clock;
    return real;
}

Steady::time_point real_time_of(std::uint64_t counts) {
    const auto ns = (unsigned __int128)(counts)*1000000000u / kPitHz;
    return real_start() + std::chrono::nanoseconds(std::int64_t(ns));
}

}  // namespace host
