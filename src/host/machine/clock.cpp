// The clock: steady real time in timer counts (which can stand still), or virtual time moved by
// waits, in one object that can go from virtual to real time once.
#include "host/machine/clock.h"

#include <algorithm>
#include <atomic>
#include <mutex>
#include <thread>
#include <vector>

namespace host {

namespace {

using Steady = std::chrono::steady_clock;

// How long a sleeper waits before it looks again at a paused clock.
constexpr std::chrono::milliseconds kPausedLook{20};

// The moment every real-time count is measured from: the first use of the clock.
Steady::time_point real_start() {
    static const Steady::time_point start = Steady::now();
    return start;
}

std::uint64_t counts_between(Steady::time_point from, Steady::time_point to) {
    const auto ns = std::chrono::duration_cast<std::chrono::nanoseconds>(to - from);
    if (ns.count() <= 0) return 0;
    return std::uint64_t((unsigned __int128)(ns.count()) * kPitHz / 1000000000u);
}

class HostClock final : public Clock {
  public:
    std::uint64_t now() override {
        if (virtual_.load()) return virtual_now_.load();
        std::lock_guard lock(real_mutex_);
        return real_now();
    }

    void wait_until(std::uint64_t t) override {
        if (!virtual_.load()) {
            // Sleeps in steps while the clock is paused: the moment t comes is not known then.
            while (now() < t) std::this_thread::sleep_until(real_time_of(t));
            run_due_actors();
            return;
        }
        for (;;) {
            TimedActor* next = nullptr;
            std::uint64_t when = UINT64_MAX;
            {
                std::lock_guard lock(actors_mutex_);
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
            if (when > virtual_now_.load()) virtual_now_.store(when);
            next->run_event();
        }
        if (t > virtual_now_.load()) virtual_now_.store(t);
    }

    bool is_virtual() const override { return virtual_.load(); }

    void add_actor(TimedActor* actor) override {
        std::lock_guard lock(actors_mutex_);
        if (std::find(actors_.begin(), actors_.end(), actor) == actors_.end())
            actors_.push_back(actor);
    }

    void remove_actor(TimedActor* actor) override {
        std::lock_guard lock(actors_mutex_);
        actors_.erase(std::remove(actors_.begin(), actors_.end(), actor), actors_.end());
    }

    void choose(bool is_virtual) {
        std::lock_guard lock(real_mutex_);
        if (!is_virtual) {
            // Counts since the clock's first use, as a program that runs in real time throughout.
            base_count_ = 0;
            base_time_ = real_start();
            paused_ = false;
        }
        virtual_.store(is_virtual);
    }

    void go_real() {
        std::lock_guard lock(real_mutex_);
        if (!virtual_.load()) return;
        base_count_ = virtual_now_.load();
        base_time_ = Steady::now();
        paused_ = false;
        virtual_.store(false);
        std::lock_guard actors_lock(actors_mutex_);
        actors_.clear();
    }

    void rewind() {
        std::lock_guard lock(real_mutex_);
        paused_ = false;
        virtual_now_.store(0);
        virtual_.store(true);
        std::lock_guard actors_lock(actors_mutex_);
        actors_.clear();
    }

    void pause(bool paused) {
        std::lock_guard lock(real_mutex_);
        if (virtual_.load() || paused == paused_) return;
        if (paused) {
            base_count_ = real_now();
            paused_ = true;
        } else {
            base_time_ = Steady::now();
            paused_ = false;
        }
    }

    bool paused() {
        std::lock_guard lock(real_mutex_);
        return paused_;
    }

    Steady::time_point real_time(std::uint64_t counts) {
        std::lock_guard lock(real_mutex_);
        if (paused_ || virtual_.load()) return Steady::now() + kPausedLook;
        if (counts <= base_count_) return base_time_;
        const auto ns = (unsigned __int128)(counts - base_count_) * 1000000000u / kPitHz;
        return base_time_ + std::chrono::nanoseconds(std::int64_t(ns));
    }

    std::uint64_t count_at(Steady::time_point t) {
        if (virtual_.load()) return virtual_now_.load();
        std::lock_guard lock(real_mutex_);
        if (paused_) return base_count_;
        if (t >= base_time_) return base_count_ + counts_between(base_time_, t);
        const std::uint64_t back = counts_between(t, base_time_);
        return back < base_count_ ? base_count_ - back : 0;
    }

  private:
    // Real time: each actor's events that have come due, earliest actor first, until none is.
    void run_due_actors() {
        for (;;) {
            const std::uint64_t now_count =
                now();  // before the actors' lock, as go_real orders them
            TimedActor* next = nullptr;
            {
                std::lock_guard lock(actors_mutex_);
                std::uint64_t when = UINT64_MAX;
                for (TimedActor* actor : actors_) {
                    const std::uint64_t e = actor->next_event();
                    if (e <= now_count && e < when) {
                        when = e;
                        next = actor;
                    }
                }
            }
            if (next == nullptr) return;
            next->run_event();
        }
    }

    // With real_mutex_ held.
    std::uint64_t real_now() const {
        if (paused_) return base_count_;
        return base_count_ + counts_between(base_time_, Steady::now());
    }

    std::atomic<bool> virtual_{false};
    // Virtual time.
    std::atomic<std::uint64_t> virtual_now_{0};
    std::mutex actors_mutex_;
    std::vector<TimedActor*> actors_;
    // Real time: the clock read base_count_ at base_time_ (or reads it still, while paused).
    std::mutex real_mutex_;
    std::uint64_t base_count_ = 0;
    Steady::time_point base_time_ = real_start();
    bool paused_ = false;
};

HostClock& host_clock() {
    static HostClock instance;
    return instance;
}

}  // namespace

void use_virtual_clock(bool is_virtual) {
    host_clock().choose(is_virtual);
}

Clock& clock() {
    return host_clock();
}

void switch_clock_to_real_time() {
    host_clock().go_real();
}

void rewind_clock() {
    host_clock().rewind();
}

void pause_clock(bool paused) {
    host_clock().pause(paused);
}

bool clock_paused() {
    return host_clock().paused();
}

Steady::time_point real_time_of(std::uint64_t counts) {
    return host_clock().real_time(counts);
}

std::uint64_t counts_at(Steady::time_point t) {
    return host_clock().count_at(t);
}

Steady::time_point clock_start() {
    return real_start();
}

}  // namespace host
