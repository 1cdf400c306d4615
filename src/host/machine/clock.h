// The show's clock: real time, or (headless) virtual time that moves only when the demo waits.
#pragma once

#include <chrono>
#include <cstdint>

#include "platform/timing.h"

namespace host {

using platform::kPitHz;
using platform::kTickPeriod;

// Something that acts at points of time: the timer callbacks, the music sequencer. The virtual
// clock drives its actors alone. In real time an actor also runs on a thread of its own, and a
// wait on the clock runs every event of it that has come due before the wait returns, as a PC
// takes an interrupt that is due before the program goes on: a waiting thread that wakes late
// still finds the timer's calls of the time it waited for made.
class TimedActor {
  public:
    virtual ~TimedActor() = default;
    // When this actor next acts, in PIT counts since the clock started; UINT64_MAX for never.
    virtual std::uint64_t next_event() = 0;
    // Acts once. Virtual time: the clock's now() equals the next_event() it reported. Real time:
    // now() has reached it (the actor's own thread may have acted meanwhile: the actor then
    // finds nothing due and does nothing).
    virtual void run_event() = 0;
};

class Clock {
  public:
    virtual ~Clock() = default;
    // PIT counts since the clock started.
    virtual std::uint64_t now() = 0;
    // Real time: sleeps until now() >= t, then runs every actor's events due by now. Virtual time:
    // advances to t, running every actor's events due at or before t in time order (ties in the
    // order the actors were added).
    virtual void wait_until(std::uint64_t t) = 0;
    virtual bool is_virtual() const = 0;
    virtual void add_actor(TimedActor* actor) = 0;
    virtual void remove_actor(TimedActor* actor) = 0;
};

// The process's clock, chosen once at start (real, or virtual with --headless). The same object
// whichever it runs as, so whoever holds it follows a later switch to real time.
Clock& clock();
void use_virtual_clock(bool is_virtual);

// A run that fast-forwards before it plays: the virtual clock becomes real time from the count
// it has reached, so nothing that counts on the clock sees a jump. Actors are dropped; the timer
// and the music move onto their own threads (Host does that with this call), and the timer joins
// the real clock's actors again.
void switch_clock_to_real_time();

// Back to count 0 on virtual time, with no actors (those that run on the clock are stopped
// first and join it again): a jump replays the show from its start, as a headless run plays it.
void rewind_clock();

// Real time only: the clock stands still while paused (now() keeps its count and every waiting
// thread waits on) and goes on from that count when resumed.
void pause_clock(bool paused);
bool clock_paused();

// Real time: the steady-clock moment at which the real clock reads counts (for threads that
// sleep on their own condition variables until an absolute deadline). While the clock is paused
// that moment is unknown: a moment shortly ahead is given, so sleepers look again.
std::chrono::steady_clock::time_point real_time_of(std::uint64_t counts);
// Real time: the count the clock reads (or read, or will read) at the steady-clock moment t; while
// paused, the count it stands at. Virtual time: now().
std::uint64_t counts_at(std::chrono::steady_clock::time_point t);
// The steady-clock moment the clock was first used, about the program's start.
std::chrono::steady_clock::time_point clock_start();

}  // namespace host
