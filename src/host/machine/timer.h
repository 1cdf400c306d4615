// The periodic timer service: up to four callbacks, periods in counts of the timer clock.
#pragma once

#include <cstdint>
#include <optional>

namespace host {

using TimerCallback = void (*)();

inline constexpr int kMaxTimerCallbacks = 4;

// Calls callback once per period (in counts of the timer clock), the first time one period
// from now. Real time: on the timer thread, from absolute deadlines so errors do not add up, or
// from a wait on the clock that ends after a deadline the thread has not reached yet. Virtual
// time: at exact multiples of the period, from the clock's waits.
// False when four callbacks are registered already, the period is 0 or no thread can start.
bool add_timer_callback(TimerCallback callback, std::uint32_t period);
// After it returns the callback is not running and will not be called again. Must not be
// called from inside a callback.
void remove_timer_callback(TimerCallback callback);
// After switch_clock_to_real_time: the callbacks registered on virtual time go on, at the same
// deadlines, from the timer thread (and the clock's waits).
void timer_follow_real_clock();
// The clock count of callback's next call; nullopt when it is not registered.
std::optional<std::uint64_t> next_timer_call(TimerCallback callback);

}  // namespace host
