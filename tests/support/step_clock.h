// Virtual time for tests and benchmarks that moves only when someone waits, and runs no actors.
#pragma once

#include <algorithm>
#include <cstdint>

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

}  // namespace testing_support
