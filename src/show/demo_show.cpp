// The show on the demo's buffers and frame pacing.
#include "show/demo_show.h"

#include "core/sync_count.h"

namespace show {

Stage stage_of(core::Demo& demo) {
    return {demo.buffers,     demo.assets,     demo.frame(),        demo.projection,
            core::sync_count, core::sync_tick, demo.pacing.tweak_y, demo.strips};
}

std::uint16_t DemoPacing::tick() {
    return core::tick_count.load();
}

void DemoPacing::presented(const PresentedFrame& frame) {
    for (FrameObserver* observer : observers_) observer->presented(presented_, frame);
    ++presented_;
}

void run_show(core::Demo& demo, DemoPacing& pacing) {
    Stage stage = stage_of(demo);
    Timeline timeline;
    run_show(stage, timeline, pacing);
}

}  // namespace show
