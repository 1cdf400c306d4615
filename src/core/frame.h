// Frame pacing: the 70 Hz tick and its syncs, the frame end, keys, the frame-rate report.
#pragma once

#include <atomic>
#include <chrono>
#include <cstdint>
#include <optional>

#include "platform/platform.h"
#include "video/video.h"

namespace core {

// Period of the tick callback in counts of the 1,193,182 Hz timer clock (70.002 Hz).
inline constexpr std::uint32_t kTickTimerPeriod = 17045;

// The counters the timer callback shares with the frame loop (single words, no locks).
// Ticks of 1/70 second since the show started; 16 bits, wraps.
extern std::atomic<std::uint16_t> tick_count;
// The same ticks counted in 32 bits, for the frame rate of long runs and for the tick limit.
extern std::atomic<std::uint32_t> tick_count_wide;
// The highest sync_count the tick callback has seen (never reset).
extern std::atomic<std::uint32_t> sync_seen;
// tick_count when sync_seen last grew; some scenes store it too.
extern std::atomic<std::uint16_t> sync_tick;

// Touches only the atomics above and sync_count.
void tick_callback();
// tick_count (and its wide twin) back to 0.
void reset_tick_count();
// Sets tick_count to 0 and registers tick_callback; a timer that cannot start ends the start-up
// with "    \xFE Timer ERROR!!!".
void install_tick_timer(platform::Platform& platform);
void remove_tick_timer(platform::Platform& platform);

enum class FrameOrder { kRetraceFirst, kPresentFirst };

using platform::Key;

// The frame end sequence and the keys, for the menus and the show.
class FramePacing {
  public:
    // The first key poll at or after tick `tick_limit` acts as Esc (nullopt: never).
    FramePacing(platform::Platform& platform, video::Engine& video,
                std::optional<std::uint32_t> tick_limit = std::nullopt)
        : platform_(platform), video_(video), tick_limit_(tick_limit) {}

    // The waiting key without taking it ({0, 0} when none), then the type-ahead is emptied.
    Key peek_key();
    void flush_keyboard();
    // Non-blocking: 0 for no key, else its scan code; Up and Down move tweak_y.
    std::uint8_t poll_keys();

    // frame_count + 1, then the retrace wait and the presentation in the given order.
    void present_frame(FrameOrder order);
    // A frame that is counted and waited for but not shown (fast-forward): frame_count + 1 and
    // the retrace wait, without the conversion into video memory.
    void skip_frame();
    // From now on every presentation's conversion is timed into `timing` (nullptr: none).
    struct PresentTiming {
        std::uint64_t frames = 0;
        std::chrono::nanoseconds total{0};
    };
    void time_presentation(PresentTiming* timing) { timing_ = timing; }
    // The whole frame end: present_frame, then poll_keys; true when that saw Esc.
    bool end_frame(FrameOrder order);

    // frame_count = the average frame rate of the run so far.
    void compute_frame_rate();

    // The rate counts only frames shown at their own ticks while the show plays: from a pause or
    // a jump on (stop_counting) to where play goes on (go_on_counting), neither frames nor
    // ticks count.
    void stop_counting();
    void go_on_counting();

    // Frames presented; compute_frame_rate replaces it by the average rate.
    std::uint32_t frame_count = 0;
    // Up -1, Down +1 (wraps): the distance of the last scene's text cloud.
    std::int16_t tweak_y = 0;

  private:
    platform::Platform& platform_;
    video::Engine& video_;
    std::optional<std::uint32_t> tick_limit_;
    PresentTiming* timing_ = nullptr;
    // Frames and ticks of the play before the last stop_counting, and where the play since
    // began (frame_count and the wide tick count there); all 0 while nothing was left out.
    bool counting_ = true;
    bool left_out_ = false;
    std::uint32_t counted_frames_ = 0, counted_ticks_ = 0;
    std::uint32_t play_from_frame_ = 0, play_from_tick_ = 0;

    void present();
};

// Average frames per second, rounded to nearest (ties to even); 0 when no tick has passed.
// Up to 32767 ticks the 16-bit count read as signed is used; beyond, the wide count, so long
// runs still print their true average.
std::uint32_t frame_rate(std::uint32_t frames, std::uint16_t ticks, std::uint32_t wide_ticks);
// CR LF, "    \xFE FPS: ", the low 16 bits of the rate, CR LF.
void print_frame_rate(platform::Console& console, std::uint32_t rate);

}  // namespace core
