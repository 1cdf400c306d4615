// The timer service: a thread on absolute deadlines, or an actor of the virtual clock.
#include "host/machine/timer.h"

#include <algorithm>
#include <array>
#include <condition_variable>
#include <mutex>
#include <optional>
#include <system_error>
#include <thread>

#include "host/machine/clock.h"

namespace host {

namespace {

struct Slot {
    TimerCallback callback = nullptr;
    std::uint64_t period = 0;
    std::uint64_t deadline = 0;  // clock counts of the next call
};

// After a stall longer than this (a suspended machine, a debugger) the deadlines restart
// from now instead of firing every missed period at once.
constexpr std::uint64_t kMaxLag = kPitHz;

class TimerService final : public TimedActor {
  public:
    // A program that ends while callbacks are registered (a fatal exit) stops the thread here.
    ~TimerService() override {
        {
            std::lock_guard lock(mutex_);
            stop_ = true;
            wake_.notify_all();
        }
        if (thread_.joinable()) thread_.join();
    }

    // The clock calls next_event holding its own lock, so its actor list is changed only once
    // this service's lock is released: the two locks are never taken in the opposite order.
    bool add(TimerCallback callback, std::uint32_t period) {
        if (callback == nullptr || period == 0) return false;
        Clock& c = clock();
        bool join_clock = false;
        {
            std::unique_lock lock(mutex_);
            Slot* free_slot = nullptr;
            for (Slot& s : slots_) {
                if (s.callback == nullptr && free_slot == nullptr) free_slot = &s;
            }
            if (free_slot == nullptr) return false;
            *free_slot = Slot{callback, period, c.now() + period};
            // An actor of the clock in either time: in real time the clock's waits make the calls
            // that have come due, beside the thread.
            join_clock = !actor_added_;
            actor_added_ = true;
            if (!c.is_virtual() && !thread_.joinable()) {
                stop_ = false;
                try {
                    thread_ = std::thread([this] { run_thread(); });
                } catch (const std::system_error&) {
                    *free_slot = Slot{};
                    if (join_clock) actor_added_ = false;
                    return false;
                }
            }
            wake_.notify_all();
        }
        if (join_clock) c.add_actor(this);
        return true;
    }

    void remove(TimerCallback callback) {
        std::thread finished;
        bool leave_clock = false;
        {
            std::unique_lock lock(mutex_);
            bool any = false;
            for (Slot& s : slots_) {
                if (s.callback == callback) s = Slot{};
                any = any || s.callback != nullptr;
            }
            if (!any) {
                leave_clock = actor_added_;
                actor_added_ = false;
                if (thread_.joinable()) {
                    stop_ = true;
                    finished = std::move(thread_);
                }
            }
            wake_.notify_all();
        }
        if (leave_clock) clock().remove_actor(this);
        if (finished.joinable()) finished.join();
    }

    // The clock has gone from virtual to real time (and has dropped its actors already).
    void follow_real_clock() {
        {
            std::lock_guard lock(mutex_);
            if (!actor_added_) return;
            stop_ = false;
            if (!thread_.joinable()) thread_ = std::thread([this] { run_thread(); });
            wake_.notify_all();
        }
        clock().add_actor(this);
    }

    // When `callback` is called next; nullopt when it is not registered.
    std::optional<std::uint64_t> next_call(TimerCallback callback) {
        std::lock_guard lock(mutex_);
        for (const Slot& s : slots_)
            if (s.callback == callback) return s.deadline;
        return std::nullopt;
    }

    // As an actor of the clock (virtual time, and the waits of real time).
    std::uint64_t next_event() override {
        std::lock_guard lock(mutex_);
        return earliest();
    }

    void run_event() override {
        std::lock_guard lock(mutex_);
        fire_due(clock().now());
    }

  private:
    std::uint64_t earliest() const {
        std::uint64_t e = UINT64_MAX;
        for (const Slot& s : slots_) {
            if (s.callback != nullptr && s.deadline < e) e = s.deadline;
        }
        return e;
    }

    // Calls every slot whose deadline has come, in slot order, once per elapsed period.
    void fire_due(std::uint64_t now) {
        for (Slot& s : slots_) {
            if (s.callback == nullptr) continue;
            if (now > s.deadline + kMaxLag) s.deadline = now;
            while (s.callback != nullptr && s.deadline <= now) {
                s.callback();
                s.deadline += s.period;
            }
        }
    }

    void run_thread() {
        std::unique_lock lock(mutex_);
        while (!stop_) {
            const std::uint64_t next = earliest();
            if (next == UINT64_MAX) {
                wake_.wait(lock);
                continue;
            }
            if (wake_.wait_until(lock, real_time_of(next)) == std::cv_status::no_timeout) continue;
            // The clock's counts round down, so at the deadline it may read one count short; a
            // paused clock reads far short, and is waited on again.
            const std::uint64_t now = clock().now();
            if (now + 1 < next) continue;
            fire_due(std::max(now, next));
        }
    }

    std::mutex mutex_;
    std::condition_variable wake_;
    std::array<Slot, kMaxTimerCallbacks> slots_{};
    std::thread thread_;
    bool stop_ = false;
    bool actor_added_ = false;
};

TimerService& service() {
    static TimerService s;
    return s;
}

}  // namespace

bool add_timer_callback(TimerCallback callback, std::uint32_t period) {
    return service().add(callback, period);
}

void remove_timer_callback(TimerCallback callback) {
    service().remove(callback);
}

void timer_follow_real_clock() {
    service().follow_real_clock();
}

std::optional<std::uint64_t> next_timer_call(TimerCallback callback) {
    return service().next_call(callback);
}

}  // namespace host
