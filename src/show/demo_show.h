// The show on the demo: a stage made of the demo's buffers, and pacing on its frame pacing.
#pragma once

#include <cstdint>
#include <vector>

#include "core/demo.h"
#include "show/driver.h"
#include "show/stage.h"

namespace show {

// Told about every presented frame, numbered from 0 (frame dumps, the scene log, captures).
class FrameObserver {
  public:
    virtual ~FrameObserver() = default;
    virtual void presented(std::uint32_t number, const PresentedFrame& frame) = 0;
};

// The scenes draw with the demo's buffers, pictures, frame and projection, and the counters the
// tick callback and the music share.
Stage stage_of(core::Demo& demo);

// The driver's pacing on the demo's: the tick counter, the retrace and presentation, the keys.
class DemoPacing final : public Pacing {
  public:
    explicit DemoPacing(core::FramePacing& pacing) : pacing_(pacing) {}
    void observe(FrameObserver& observer) { observers_.push_back(&observer); }

    std::uint16_t tick() override;
    void present(FrameOrder order) override { pacing_.present_frame(order); }
    bool poll_esc() override { return pacing_.poll_keys() == platform::kScanEsc; }
    void presented(const PresentedFrame& frame) override;

  private:
    core::FramePacing& pacing_;
    std::vector<FrameObserver*> observers_;
    std::uint32_t presented_ = 0;
};

// Start-up done: the show from its first scene until Esc.
void run_show(core::Demo& demo, DemoPacing& pacing);

}  // namespace show
