// The show's clock: real time, or (headless) virtual time that moves only when the demo waits.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/timing.h"

namespace host {

using platform::kPitHz;
using platform::kTickPeriod;

// Something that acts at points of virtual time: the timer callbacks, the music sequencer.
// Only the virtual clock drives actors; in real time they run on their own threads.
class TimedActor {
  public:
    virtual ~TimedActor() = default;
    // When this actor next acts, in PIT counts since the clock started; UINT64_MAX for never.
    virtual std::uint64_t next_event() = 0;
    // Acts once; the clock's now() equals the next_event() it reported.
    virtual void run_event() = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // PIT counts since the clock started.
    virtual std::uint64_t now() = 0;
    // Real time: sleeps until now() >= t. Virtual time: advances to t, running every actor's
    // events due at or before t in time order (ties in the order the actors were added).
    virtual void wait_until(std::uint64_t t) = 0;
    virtual bool is_virtual() const = 0;
    virtual void add_actor(TimedActor* actor) = 0;
    virtual void remove_actor(TimedActor* actor) = 0;
};

// The process's clock, chosen once at start (real, or virtual with --headless).
Clock& clock();
void use_virtual_clock(bool is_virtual);

// Real time: the steady-clock moment at which the real clock reads counts (for threads that
// sleep on their own condition variables until an absolute deadline).
std::chrono::steady_clock::time_point real_time_of(std::uint64_t counts);

}  // namespace host
