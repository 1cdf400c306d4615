// One scene of the show: its once steps, its frame, and how each of its frames ends.
#pragma once

#include <cstddef>
#include <cstdint>

#include "core/frame.h"
#include "show/stage.h"
#include "show/timeline.h"

namespace show {

// The order of the retrace wait and the presentation at a frame's end.
using core::FrameOrder;

// A step that runs after the frame has been presented, with the tick as it stands then (not the
// tick the frame was drawn for). Returns true when the scene is over; the keys are then not
// polled in that frame.
using AfterPresent = bool (*)(Stage& stage, Timeline& timeline, std::uint16_t now);

// How a frame ends, as its scene decided while drawing it.
struct FrameEnd {
    // The scene is over now, mid-frame or just before the frame end: nothing of this frame is
    // presented and the keys are not polled; the next scene's first frame draws everything anew.
    bool next_scene = false;
    FrameOrder order = FrameOrder::kRetraceFirst;
    AfterPresent after_present = nullptr;
};

inline constexpr FrameEnd end_scene() {
    return {true, FrameOrder::kRetraceFirst, nullptr};
}
inline constexpr FrameEnd end_frame(FrameOrder order = FrameOrder::kRetraceFirst,
                                    AfterPresent after_present = nullptr) {
    return {false, order, after_present};
}

// Draws one frame of the scene for tick t (read once, when the frame's drawing started).
using SceneFrame = FrameEnd (*)(Stage& stage, Timeline& timeline, std::uint16_t t);
// The steps before a scene's first frame.
using SceneEnter = void (*)(Stage& stage);

// What a scene's frame reads of pictures that earlier frames drew, so that a seek draws only the
// frames whose pictures the moment it goes to still shows (see seek.h).
enum class Memory {
    kNone,    // every picture it reads it has drawn in the same frame
    kRecent,  // also the photo wall's echo: screens drawn in the last few frames (kEchoFrames)
    kWhole,   // also what its own earlier frames left: a picture fed back, or tiles' leftovers
};

// The echo's oldest screen is at most this many frames old: the ring turns once a frame in runs
// of eight ticks, so its three older screens come from the last turning run, at most 11 frames
// back from the end of the still run that follows. A margin above that costs a few frames.
inline constexpr std::size_t kEchoFrames = 24;

struct Scene {
    const char* name;
    SceneEnter enter;  // nullptr: none
    SceneFrame frame;
    Memory memory = Memory::kNone;
    // Its first frames read a picture its predecessor left (what the predecessor's last frames
    // drew must then be there).
    bool reads_predecessor = false;
};

}  // namespace show
