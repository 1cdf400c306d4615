// The show on the demo's buffers and frame pacing, and its fast-forward.
#include "show/demo_show.h"

#include <algorithm>

#include "core/sync_count.h"

namespace show {

Stage stage_of(core::Demo& demo) {
    return {demo.buffers,     demo.assets,     demo.frame(),        demo.projection,
            core::sync_count, core::sync_tick, demo.pacing.tweak_y, demo.strips};
}

std::uint16_t DemoPacing::tick() {
    return core::tick_count.load();
}

bool DemoPacing::poll_esc() {
    if (last_scene_ticks_ && last_scene_from_ &&
        core::tick_count_wide.load() - *last_scene_from_ >= *last_scene_ticks_)
        return true;
    return pacing_.poll_keys() == platform::kScanEsc;
}

void DemoPacing::presented(const PresentedFrame& frame) {
    if (frame.scene == kLastScene && !last_scene_from_) {
        // The wide count of the frame's own tick: the 16-bit tick it was drawn for, below now.
        const std::uint32_t now = core::tick_count_wide.load();
        last_scene_from_ = now - std::uint16_t(std::uint16_t(now) - frame.tick);
    }
    for (FrameObserver* observer : observers_) observer->presented(presented_, frame);
    ++presented_;
}

void DemoPacing::drawing_starts() {
    if (timings_) drawing_from_ = std::chrono::steady_clock::now();
}

void DemoPacing::drawing_ended(int scene, bool ended_scene) {
    if (!timings_ || ended_scene) return;
    const auto took = std::chrono::steady_clock::now() - drawing_from_;
    SceneTiming& s = (*timings_)[std::size_t(scene - kFirstScene)];
    ++s.frames;
    s.total += took;
    s.worst = std::max<std::chrono::nanoseconds>(s.worst, took);
}

namespace {

// Every frame waits for its retrace, so virtual time moves one tick a frame, but none is
// converted or shown. Keys are only looked at (never taken) for Esc, now and then.
class SkipPacing final : public Pacing {
  public:
    SkipPacing(core::Demo& demo, FastForwardObserver* observer)
        : demo_(demo), observer_(observer) {}
    std::uint16_t tick() override { return core::tick_count.load(); }
    std::uint32_t ticks_since_start() override { return core::tick_count_wide.load(); }
    void present(FrameOrder) override { demo_.pacing.skip_frame(); }
    bool poll_esc() override {
        if (++polls_ % kLookEvery != 0) return false;
        const std::optional<platform::Key> key = demo_.platform.keyboard.peek_key();
        return key && key->scan == platform::kScanEsc;
    }
    void presented(const PresentedFrame& frame) override {
        ++frames;
        if (observer_) observer_->skipped(frames, frame.scene);
    }
    std::uint32_t frames = 0;

  private:
    static constexpr std::uint32_t kLookEvery = 32;
    core::Demo& demo_;
    FastForwardObserver* observer_;
    std::uint32_t polls_ = 0;
};

}  // namespace

SeekResult seek(core::Demo& demo, Stage& stage, Timeline& timeline, const SeekTarget& target,
                const SeekLimits& limits, FastForwardObserver* observer) {
    SkipPacing skip(demo, observer);
    return show::seek(stage, timeline, skip, target, limits);
}

}  // namespace show
