// Going to any moment of the show: the timeline, the counters and the pictures exactly as a run
// from the start at one frame a tick has them there, drawing only the frames whose pictures that
// moment still shows.
#pragma once

#include <cstdint>
#include <optional>

#include "show/driver.h"
#include "show/stage.h"
#include "show/timeline.h"

namespace show {

// Where a seek goes: to the frame drawn for a tick (ticks since the show began), or to the first
// frame of a scene.
struct SeekTarget {
    enum class Kind { kTick, kScene };
    Kind kind = Kind::kTick;
    std::uint32_t tick = 0;
    int scene = kFirstScene;

    static SeekTarget at_tick(std::uint32_t tick) { return {Kind::kTick, tick, kFirstScene}; }
    static SeekTarget at_scene(int scene) { return {Kind::kScene, 0, scene}; }
};

enum class SeekEnd {
    kReached,  // the next frame the driver runs is the target's
    kEsc,      // a key poll returned Esc first; the timeline stands where it got to
    kPastEnd,  // the show ends before the target (SeekLimits); nothing was drawn
};

struct SeekResult {
    SeekEnd end = SeekEnd::kReached;
    std::uint32_t frames = 0;     // frames run on the pacing (presented ones and scene ends)
    std::uint32_t presented = 0;  // of them, the ones that went through a presentation
    std::uint32_t drawn = 0;      // frames drawn again to make the pictures
    std::uint32_t last_tick = 0;  // kPastEnd: the show's last tick (see SeekLimits)
    // The tick of the last scene's first frame, when the seek went past it.
    std::optional<std::uint32_t> last_scene_from;
};

struct SeekLimits {
    // The show ends once its last scene has run this many ticks (a capture's outro): its last
    // tick is the one before. Unset: the last scene runs for ever.
    std::optional<std::uint32_t> last_scene_ticks;
};

// From the timeline as it stands (the show's start, with the pictures and counters as the
// start-up leaves them) to `target`. First every frame runs on `pacing` without drawing (only
// what moves the timeline and the counters on), as the show would at one frame a tick; `pacing`
// presents nothing (its presentation only waits for the retrace, so its time moves on). Then the
// frames whose pictures the target still reads are drawn again from what that run saw, with its
// counters and ticks, into the stage's buffers: no scene reads a picture older than its
// predecessor's (Scene::memory says how far back each one reads). The stage's counters and the
// timeline are those of the run without drawing.
SeekResult seek(Stage& stage, Timeline& timeline, Pacing& pacing, const SeekTarget& target,
                const SeekLimits& limits = {});

}  // namespace show
