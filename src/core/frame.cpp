// The 70 Hz tick with its sync bookkeeping, the frame end sequence, key polling and the frame rate.
#include "core/frame.h"

#include <cmath>

#include "core/demo.h"
#include "core/platform.h"
#include "core/sync_count.h"
#include "host/timer.h"
#include "video/retrace.h"

namespace core {

std::atomic<std::uint16_t> tick_count{0};
std::atomic<std::uint32_t> tick_count_wide{0};
std::uint32_t frame_count = 0;
std::atomic<std::uint32_t> sync_seen{0};
std::atomic<std::uint16_t> sync_tick{0};
std::int16_t tweak_y = 0;

namespace {

std::optional<std::uint32_t> tick_limit;

}  // namespace

void tick_callback() {
    // fetch_add, so a reset stored by the frame loop between read and write is never undone.
    const std::uint16_t t = std::uint16_t(tick_count.fetch_add(1) + 1);
    tick_count_wide.fetch_add(1);
    const std::uint32_t syncs = sync_count.load();
    if (sync_seen.load() < syncs) {
        sync_seen.store(syncs);
        sync_tick.store(t);
    }
}

void reset_tick_count() {
    tick_count = 0;
    tick_count_wide = 0;
}

void install_tick_timer() {
    reset_tick_count();
    // The PC's timer never refuses; a host that cannot start its timer thread says so.
    if (!host::add_timer_callback(tick_callback, kTickTimerPeriod))
        fatal_exit("    \xFE Timer ERROR!!!\r\n");
}

void remove_tick_timer() {
    host::remove_timer_callback(tick_callback);
}

void set_tick_limit(std::optional<std::uint32_t> ticks) {
    tick_limit = ticks;
}

void flush_keyboard() {
    host::flush_keys();
}

Key peek_key() {
    const Key key = host::peek_key().value_or(Key{});
    flush_keyboard();
    return key;
}

Key wait_key() {
    const Key key = host::wait_key();
    flush_keyboard();
    return key;
}

std::uint8_t poll_keys() {
    if (tick_limit && tick_count_wide.load() >= *tick_limit) return host::kScanEsc;
    const Key key = peek_key();
    if (key.scan == host::kScanUp) tweak_y = std::int16_t(tweak_y - 1);
    if (key.scan == host::kScanDown) tweak_y = std::int16_t(tweak_y + 1);
    return key.scan;
}

void present_frame(FrameOrder order) {
    ++frame_count;
    if (order == FrameOrder::retrace_first) {
        video::wait_retrace();
        video::video_present();
    } else {
        video::video_present();
        video::wait_retrace();
    }
}

void check_keys() {
    if (poll_keys() == host::kScanEsc) shut_down();
}

void end_frame(FrameOrder order) {
    present_frame(order);
    check_keys();
}

std::uint32_t frame_rate(std::uint32_t frames, std::uint16_t ticks, std::uint32_t wide_ticks) {
    // The 16-bit count read as signed turns negative after 32767 ticks; the wide count is the
    // same number until then and stays right after.
    const double t = (wide_ticks > 32767 ? double(wide_ticks) : double(std::int16_t(ticks))) / 70.0;
    const double rate = double(frames) / t;
    // No tick yet gives an infinite (or undefined) rate: 0 is printed.
    if (!std::isfinite(rate) || rate < 0.0 || rate > 4294967295.0) return 0;
    return std::uint32_t(std::nearbyint(rate));
}

void compute_frame_rate() {
    frame_count = frame_rate(frame_count, tick_count.load(), tick_count_wide.load());
}

void print_frame_rate() {
    print_newline();
    print_text("    \xFE FPS: ");
    print_decimal(std::uint16_t(frame_count));
    print_newline();
}

}  // namespace core
