// The one loop that runs the scenes: draw with the frame's tick, then end the frame as the scene
// asked.
#include "show/driver.h"

#include "show/scenes.h"

namespace show {

namespace {

void next_scene(Timeline& timeline) {
    // The last scene never ends by itself; nothing past it.
    if (timeline.scene < kLastScene) ++timeline.scene;
    timeline.scene_entered = false;
}

}  // namespace

FrameEnd draw_frame(Stage& stage, Timeline& timeline, std::uint16_t t) {
    const Scene& current = scene(timeline.scene);
    if (!timeline.scene_entered) {
        if (current.enter != nullptr) current.enter(stage);
        timeline.scene_entered = true;
    }
    const FrameEnd end = current.frame(stage, timeline, t);
    if (end.next_scene) next_scene(timeline);
    return end;
}

FrameResult run_frame(Stage& stage, Timeline& timeline, Pacing& pacing) {
    const int drawing_scene = timeline.scene;
    const std::uint16_t t = pacing.tick();
    pacing.drawing_starts();
    const FrameEnd end = draw_frame(stage, timeline, t);
    pacing.drawing_ended(drawing_scene, end.next_scene);
    if (end.next_scene) return FrameResult::kSceneEnded;

    pacing.present(end.order);
    pacing.presented(
        {stage.frame, t, drawing_scene, stage.sync_count.load(), stage.sync_tick.load()});
    // What follows the retrace wait reads the tick again, as it stands now: in a run at one
    // frame a tick that is t + 1, the next frame's tick, so the transition it starts begins at 0.
    if (end.after_present != nullptr && end.after_present(stage, timeline, pacing.tick())) {
        next_scene(timeline);
        return FrameResult::kSceneEnded;
    }
    return pacing.poll_esc() ? FrameResult::kEsc : FrameResult::kShown;
}

ShowEnd run_show(Stage& stage, Timeline& timeline, Pacing& pacing) {
    while (run_frame(stage, timeline, pacing) != FrameResult::kEsc) {
    }
    return ShowEnd::kEsc;
}

}  // namespace show
