// The show on the demo: a stage made of the demo's buffers, and pacing on its frame pacing.
#pragma once

#include <array>
#include <chrono>
#include <cstdint>
#include <optional>
#include <vector>

#include "core/demo.h"
#include "show/driver.h"
#include "show/seek.h"
#include "show/stage.h"

namespace show {

// Told about every presented frame, numbered from 0 (frame dumps, the scene log, captures).
class FrameObserver {
  public:
    virtual ~FrameObserver() = default;
    virtual void presented(std::uint32_t number, const PresentedFrame& frame) = 0;
};

// How long the shown frames of each scene took to draw (a drawing that ends its scene is
// not a frame).
struct SceneTiming {
    std::uint32_t frames = 0;
    std::chrono::nanoseconds total{0};
    std::chrono::nanoseconds worst{0};
};
using SceneTimings = std::array<SceneTiming, kLastScene>;

// The scenes draw with the demo's buffers, pictures, frame and projection, and the counters the
// tick callback and the music share.
Stage stage_of(core::Demo& demo);

// The driver's pacing on the demo's: the tick counter, the retrace and presentation, the keys.
class DemoPacing final : public Pacing {
  public:
    explicit DemoPacing(core::FramePacing& pacing) : pacing_(pacing) {}
    void observe(FrameObserver& observer) { observers_.push_back(&observer); }
    // The show also ends at the first key poll once the last scene has run `ticks` ticks.
    void end_in_last_scene_after(std::uint32_t ticks) { last_scene_ticks_ = ticks; }
    // Every frame's drawing is timed into `timings` by its scene (nullptr: none).
    void time_drawing(SceneTimings* timings) { timings_ = timings; }
    // Frames drawn but not presented (a fast-forward) still take their numbers.
    void count_skipped(std::uint32_t frames) { presented_ += frames; }
    // A seek went past the last scene's first frame, at this tick: its time counts from there.
    void last_scene_began_at(std::uint32_t tick) { last_scene_from_ = tick; }
    std::uint32_t frames_numbered() const { return presented_; }

    std::uint16_t tick() override;
    void present(FrameOrder order) override { pacing_.present_frame(order); }
    bool poll_esc() override;
    void presented(const PresentedFrame& frame) override;
    void drawing_starts() override;
    void drawing_ended(int scene, bool ended_scene) override;

  private:
    core::FramePacing& pacing_;
    std::vector<FrameObserver*> observers_;
    std::uint32_t presented_ = 0;
    std::optional<std::uint32_t> last_scene_ticks_;
    std::optional<std::uint32_t> last_scene_from_;  // the wide tick of its first frame
    SceneTimings* timings_ = nullptr;
    std::chrono::steady_clock::time_point drawing_from_;
};

// Told about each frame of a fast-forward (a progress line).
class FastForwardObserver {
  public:
    virtual ~FastForwardObserver() = default;
    // `frames` drawn so far, the last of them by `scene`.
    virtual void skipped(std::uint32_t frames, int scene) = 0;
};

// The seek of seek.h on the demo: every frame of the run without drawing waits for its retrace as
// the show's would, so that the ticks and the music move on (virtual time goes a tick a frame),
// but none is converted or shown; the keys are looked at (never taken) for Esc now and then. Its
// frames count in the demo's frame count, as if shown.
SeekResult seek(core::Demo& demo, Stage& stage, Timeline& timeline, const SeekTarget& target,
                const SeekLimits& limits = {}, FastForwardObserver* observer = nullptr);

}  // namespace show
