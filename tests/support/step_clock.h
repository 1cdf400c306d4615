// Virtual time for tests and benchmarks that moves only when someone waits: without actors, or
// running its actors as it moves.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "host/machine/clock.h"

namespace testing_support {

class StepClock final : public host::Clock {
  public:
    std::uint64_t now() override { return now_; }
    void wait_until(std::uint64_t t) override { now_ = std::max(now_, t); }
    bool is_virtual() const override { return true; }
    void add_actor(host::TimedActor*) override {}
    void remove_actor(host::TimedActor*) override {}

  private:
    std::uint64_t now_ = 0;
};

// Runs its actors' events in time order as time is moved on (ties go to the actor added first);
// time never goes back, so an event reported in the past runs now.
class ActorClock final : public host::Clock {
  public:
    std::uint64_t now() override { return now_; }
    void wait_until(std::uint64_t t) override {
        for (;;) {
            host::TimedActor* next = nullptr;
            for (auto* a : actors_)
                if (a->next_event() <= t && (!next || a->next_event() < next->next_event()))
                    next = a;
            if (!next) break;
            now_ = std::max(now_, next->next_event());
            next->run_event();
        }
        now_ = std::max(now_, t);
    }
    bool is_virtual() const override { return true; }
    void add_actor(host::TimedActor* a) override { actors_.push_back(a); }
    void remove_actor(host::TimedActor* a) override { std::erase(actors_, a); }

  private:
    std::uint64_t now_ = 0;
    std::vector<host::TimedActor*> actors_;
};

}  // namespace testing_support
