// The 70 Hz tick with its sync bookkeeping, the frame end sequence, key polling and the frame rate.
#include "core/frame.h"

#include <cmath>

#include "core/sync_count.h"

namespace core {

std::atomic<std::uint16_t> tick_count{0};
std::atomic<std::uint32_t> tick_count_wide{0};
std::atomic<std::uint32_t> sync_seen{0};
std::atomic<std::uint16_t> sync_tick{0};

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

void install_tick_timer(platform::Platform& p) {
    reset_tick_count();
    // The PC's timer never refuses; a host that cannot start its timer says so.
    if (!p.timer.add_callback(tick_callback, kTickTimerPeriod))
        platform::fatal_exit(p.console, "    \xFE Timer ERROR!!!\r\n");
}

void remove_tick_timer(platform::Platform& p) {
    p.timer.remove_callback(tick_callback);
}

void FramePacing::flush_keyboard() {
    platform_.keyboard.flush_keys();
}

Key FramePacing::peek_key() {
    const Key key = platform_.keyboard.peek_key().value_or(Key{});
    flush_keyboard();
    return key;
}

std::uint8_t FramePacing::poll_keys() {
    if (tick_limit_ && tick_count_wide.load() >= *tick_limit_) return platform::kScanEsc;
    const Key key = peek_key();
    if (key.scan == platform::kScanUp) tweak_y = std::int16_t(tweak_y - 1);
    if (key.scan == platform::kScanDown) tweak_y = std::int16_t(tweak_y + 1);
    return key.scan;
}

void FramePacing::present_frame(FrameOrder order) {
    ++frame_count;
    if (order == FrameOrder::kRetraceFirst) {
        video::wait_retrace(video_.pc);
        present();
    } else {
        present();
        video::wait_retrace(video_.pc);
    }
}

void FramePacing::skip_frame() {
    ++frame_count;
    video::wait_retrace(video_.pc);
}

void FramePacing::present() {
    if (timing_ == nullptr) {
        video::video_present(video_);
        return;
    }
    const auto start = std::chrono::steady_clock::now();
    video::video_present(video_);
    timing_->total += std::chrono::steady_clock::now() - start;
    ++timing_->frames;
}

bool FramePacing::end_frame(FrameOrder order) {
    present_frame(order);
    return poll_keys() == platform::kScanEsc;
}

void FramePacing::compute_frame_rate() {
    if (!left_out_) {
        frame_count = frame_rate(frame_count, tick_count.load(), tick_count_wide.load());
        return;
    }
    stop_counting();
    frame_count = frame_rate(counted_frames_, std::uint16_t(counted_ticks_), counted_ticks_);
}

void FramePacing::stop_counting() {
    if (!counting_) return;
    counting_ = false;
    left_out_ = true;
    counted_frames_ += frame_count - play_from_frame_;
    counted_ticks_ += tick_count_wide.load() - play_from_tick_;
}

void FramePacing::go_on_counting() {
    if (counting_) return;
    counting_ = true;
    play_from_frame_ = frame_count;
    play_from_tick_ = tick_count_wide.load();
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

void print_frame_rate(platform::Console& console, std::uint32_t rate) {
    console.print_newline();
    console.print_text("    \xFE FPS: ");
    console.print_decimal(std::uint16_t(rate));
    console.print_newline();
}

}  // namespace core
