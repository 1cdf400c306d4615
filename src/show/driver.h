// The one loop that runs the scenes, and the frame pacing it needs from whoever runs it.
#pragma once

#include <cstdint>

#include "gfx/types.h"
#include "show/scene.h"
#include "show/stage.h"
#include "show/timeline.h"

namespace show {

// What the caller tells observers (frame dumps, a scene log) about each presented frame.
struct PresentedFrame {
    const gfx::ScreenBuffer& frame;
    std::uint16_t tick;        // the tick the frame was drawn for
    int scene;                 // the scene that drew it
    std::uint32_t sync_count;  // as they stand after presenting
    std::uint16_t sync_tick;
};

// What the driver needs of the frame pacing: the real-time program binds it to the tick timer,
// the retrace and the keyboard; headless runs, captures and tests bind it to their own clocks.
class Pacing {
  public:
    virtual ~Pacing() = default;
    // The tick count as it stands now.
    virtual std::uint16_t tick() = 0;
    // The same in 32 bits, the ticks since the show began (tick() with its wraps counted); a
    // pacing that never runs past 65535 ticks may leave it as tick().
    virtual std::uint32_t ticks_since_start() { return tick(); }
    // Counts the frame, then waits for the retrace and presents, in the given order.
    virtual void present(FrameOrder order) = 0;
    // The frame's key poll (which also moves the text distance on Up and Down); true for Esc.
    virtual bool poll_esc() = 0;
    // Called after every presentation, before the scene's step after presenting.
    virtual void presented(const PresentedFrame&) {}
    // Just before and just after each frame's drawing (draw_frame), for a timing of the scenes;
    // `ended_scene`: the scene ended in this drawing, and nothing of it is shown.
    virtual void drawing_starts() {}
    virtual void drawing_ended(int /*scene*/, bool /*ended_scene*/) {}
};

// How one frame went.
enum class FrameResult {
    kShown,       // presented, keys polled, no Esc
    kSceneEnded,  // the scene is over; the timeline stands at the next scene's first frame
    kEsc,         // presented, and the key poll returned Esc
};

// Draws one frame of the timeline's current scene for tick t, without presenting it: the
// scene's once steps first when the frame is its first. When the scene ends in this drawing the
// timeline moves on to the next scene and the result says so (next_scene). Benchmarks call
// this; the show and seeking call it through run_frame.
FrameEnd draw_frame(Stage& stage, Timeline& timeline, std::uint16_t t);

// One whole frame: the tick read once, the drawing, then the frame end the scene asked for
// (presentation, the step after presenting with the tick read again, the key poll).
FrameResult run_frame(Stage& stage, Timeline& timeline, Pacing& pacing);

enum class ShowEnd { kEsc };

// Frames from the timeline's current scene on until the key poll returns Esc. Never exits the
// process; the last scene runs until Esc.
ShowEnd run_show(Stage& stage, Timeline& timeline, Pacing& pacing);

}  // namespace show
