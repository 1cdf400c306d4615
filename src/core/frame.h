// Frame pacing: the 70 Hz tick and its syncs, the frame end, keys, the frame-rate report.
#pragma once

#include <atomic>
#include <cstdint>
#include <optional>

#include "host/keyboard.h"

namespace core {

// Period of the tick callback in counts of the 1,193,182 Hz timer clock (70.002 Hz).
inline constexpr std::uint32_t kTickTimerPeriod = 17045;

// Ticks of 1/70 second since the show started; 16 bits, wraps.
extern std::atomic<std::uint16_t> tick_count;
// The same ticks counted in 32 bits, for the frame rate of long runs and for --ticks.
extern std::atomic<std::uint32_t> tick_count_wide;
// Frames presented; compute_frame_rate replaces it by the average rate.
extern std::uint32_t frame_count;
// The highest sync_count the tick callback has seen (never reset).
extern std::atomic<std::uint32_t> sync_seen;
// tick_count when sync_seen last grew; some scenes store it too.
extern std::atomic<std::uint16_t> sync_tick;
// Up -1, Down +1 (wraps): the distance of the last scene's text cloud.
extern std::int16_t tweak_y;

// Sets tick_count to 0 and registers tick_callback with the timer service.
void install_tick_timer();
void remove_tick_timer();
// Touches only the atomics above.
void tick_callback();
// tick_count (and its wide twin) back to 0.
void reset_tick_count();

// The first key poll at or after this many ticks acts as Esc (nullopt: never).
void set_tick_limit(std::optional<std::uint32_t> ticks);

using Key = host::Key;
// The waiting key without taking it ({0, 0} when none), then the type-ahead is emptied.
Key peek_key();
// Blocks for a key, then empties the type-ahead. {0, 0} only when the input has ended.
Key wait_key();
void flush_keyboard();
// Non-blocking: 0 for no key, else its scan code; Up and Down move tweak_y.
std::uint8_t poll_keys();

enum class FrameOrder { retrace_first, present_first };
// frame_count + 1, then the retrace wait and the presentation in the given order.
void present_frame(FrameOrder order = FrameOrder::retrace_first);
// poll_keys; Esc goes to shut_down.
void check_keys();
// The whole frame end: present_frame, then check_keys.
void end_frame(FrameOrder order = FrameOrder::retrace_first);

// Average frames per second, rounded to nearest (ties to even); 0 when no tick has passed.
// Up to 32767 ticks the 16-bit count read as signed is used; beyond, the wide count, so long
// runs still print their true average.
std::uint32_t frame_rate(std::uint32_t frames, std::uint16_t ticks, std::uint32_t wide_ticks);
// frame_count = frame_rate of the run so far.
void compute_frame_rate();
// CR LF, "    \xFE FPS: ", the low 16 bits of frame_count, CR LF.
void print_frame_rate();

}  // namespace core
