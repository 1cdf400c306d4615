// The pause loop with its steps and the jumps, between the show's frames.
#include "app/studio.h"

#include <algorithm>
#include <cmath>
#include <thread>
#include <vector>

#include "core/frame.h"
#include "host/machine/clock.h"
#include "host/machine/pause.h"

namespace app {

namespace {

// How often a pause looks at the keys and shows the picture again.
constexpr std::chrono::milliseconds kPausedLook{15};

}  // namespace

bool while_paused(host::Host& host, const std::function<bool()>& look) {
    while (host::pause_requested()) {
        host.show_now();
        // Esc (or a request to quit) ends the show; the show's other keys wait for no one.
        platform::Keyboard& keys = host.platform().keyboard;
        if (const std::optional<platform::Key> key = keys.peek_key()) {
            if (key->scan == platform::kScanEsc) return false;
            keys.flush_keys();
        }
        if (look && !look()) return false;
        std::this_thread::sleep_for(kPausedLook);
    }
    return true;
}

Studio::Studio(host::Host& host, core::Demo& demo, show::Stage& stage, show::Timeline& timeline,
               show::DemoPacing& pacing)
    : host_(host), demo_(demo), stage_(stage), timeline_(timeline), pacing_(pacing) {
    pacing_.observe(*this);
}

void Studio::presented(std::uint32_t, const show::PresentedFrame& frame) {
    ++presented_;
    // The wide count of the frame's own tick: the 16-bit tick it was drawn for, below now.
    const std::uint32_t now = core::tick_count_wide.load();
    shown_.tick = now - std::uint16_t(std::uint16_t(now) - frame.tick);
    shown_.scene = frame.scene;
    shown_.sync_count = frame.sync_count;
    shown_.sync_tick = frame.sync_tick;
    const platform::SongPosition song = host_.platform().music.position();
    shown_.order = song.order;
    shown_.row = song.row;
    if (!paused_) {
        const auto at = std::chrono::steady_clock::now();
        last_second_.push_back(at);
        while (at - last_second_.front() >= std::chrono::seconds(1)) last_second_.pop_front();
    }
    show_overlay();
}

void Studio::show_overlay() {
    show::Moment m = shown_;
    if (!paused_) {
        // The gaps between the frames of the last second: counting the frames themselves would
        // read 71 whenever 71 of them, 70 gaps, fit into a second that a late wake-up shortened.
        const double span =
            last_second_.size() < 2
                ? 0
                : std::chrono::duration<double>(last_second_.back() - last_second_.front()).count();
        m.frames_per_second =
            span > 0 ? std::uint32_t(std::lround(double(last_second_.size() - 1) / span)) : 0;
    }
    host_.set_overlay(show::moment_lines(m));
}

bool Studio::between_frames() {
    for (host::Control control : host::take_controls())
        if (!jump(control)) return false;
    return host::pause_requested() ? hold() : true;
}

bool Studio::hold() {
    demo_.pacing.stop_counting();
    host::pause_clock(true);
    paused_ = true;
    last_second_.clear();
    show_overlay();
    const bool go_on = while_paused(host_, [this] {
        // Steps in a row are taken together: a held arrow does not queue up a jump each.
        int ticks = 0;
        for (host::Control control : host::take_controls()) {
            if (control == host::Control::kStepForward || control == host::Control::kStepBack) {
                ticks += control == host::Control::kStepForward ? 1 : -1;
                continue;
            }
            if (ticks != 0 && !step(ticks)) return false;
            ticks = 0;
            if (!jump(control)) return false;
        }
        return ticks == 0 || step(ticks);
    });
    host::cancel_pause();
    paused_ = false;
    if (exact_) {
        // From the moment the steps reached, in real time.
        host_.switch_to_real_time();
        exact_ = false;
    } else {
        host::pause_clock(false);
    }
    demo_.pacing.go_on_counting();
    return go_on;
}

bool Studio::go_to(const show::SeekTarget& target) {
    demo_.restart_show([this] { host_.rewind_time(); });
    timeline_ = show::Timeline{};
    host_.set_fast_forward(true);
    const show::SeekResult result = show::seek(demo_, stage_, timeline_, target);
    host_.set_fast_forward(false);
    exact_ = true;
    return result.end == show::SeekEnd::kReached;
}

bool Studio::show_one_frame() {
    const std::uint32_t before = presented_;
    while (presented_ == before)
        if (show::run_frame(stage_, timeline_, pacing_) == show::FrameResult::kEsc) return false;
    host_.show_now();
    return true;
}

bool Studio::step(int ticks) {
    if (ticks > 0 && exact_) {
        // On from where a headless run stands: the next frames, the last of them shown.
        for (int i = 0; i < ticks; ++i)
            if (!show_one_frame()) return false;
        return true;
    }
    const std::int64_t target = std::max<std::int64_t>(0, std::int64_t(shown_.tick) + ticks);
    if (target == shown_.tick && exact_) return true;
    return go_to(show::SeekTarget::at_tick(std::uint32_t(target))) && show_one_frame();
}

bool Studio::jump(host::Control control) {
    const int scene = shown_.scene;
    show::SeekTarget target;
    switch (control) {
        case host::Control::kNextScene:
            if (scene >= show::kLastScene) return true;
            target = show::SeekTarget::at_scene(scene + 1);
            break;
        case host::Control::kPreviousScene:
            target = scene > show::kFirstScene + 1 ? show::SeekTarget::at_scene(scene - 1)
                                                   : show::SeekTarget::at_tick(0);
            break;
        case host::Control::kFirstTick:
            target = show::SeekTarget::at_tick(0);
            break;
        default:
            // Steps are for a paused show.
            return true;
    }
    if (paused_) return go_to(target) && show_one_frame();
    // Playing: from the moment reached on, in real time; the jump is no part of the rate.
    demo_.pacing.stop_counting();
    const bool reached = go_to(target);
    host_.switch_to_real_time();
    exact_ = false;
    demo_.pacing.go_on_counting();
    return reached;
}

}  // namespace app
