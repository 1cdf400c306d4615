// Real-time play for someone taking the show apart: the information overlay, the pause with its
// steps one tick forward and back, and jumps to a scene's first tick or to tick 0. Every step and
// jump lands on the frame a headless run draws for its tick.
#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>

#include "core/demo.h"
#include "host/machine/pause.h"
#include "host/native/host.h"
#include "show/demo_show.h"
#include "show/moment.h"
#include "show/seek.h"

namespace app {

// While a pause is asked for (Pause or P in real-time play): the window shows its picture again
// every few milliseconds, and `look` is called between; the clock is the caller's to stop. False
// when Esc (or a request to quit) came, or `look` returned false.
bool while_paused(host::Host& host, const std::function<bool()>& look = {});

class Studio final : public show::FrameObserver {
  public:
    // `demo` has started and kept its show's start (Demo::keep_show_start).
    Studio(host::Host& host, core::Demo& demo, show::Stage& stage, show::Timeline& timeline,
           show::DemoPacing& pacing);

    // What is on screen: the overlay's lines follow every presented frame.
    void presented(std::uint32_t number, const show::PresentedFrame& frame) override;

    // After every frame of the show: the jumps asked for while it plays, then a pause and what
    // is asked for during it. False when the show is to end (Esc, or the tick limit, on the way).
    bool between_frames();

  private:
    // While paused: steps and jumps until the pause ends; false for Esc.
    bool hold();
    // The show from its start to `target`, as a headless run would reach it, on virtual time.
    bool go_to(const show::SeekTarget& target);
    // Frames until one is presented, on the clock as it runs; false when the show is to end.
    bool show_one_frame();
    // `ticks` ticks from the frame shown (negative: back), or the target of a jump; the frame
    // of the moment reached is shown. False when the show is to end.
    bool step(int ticks);
    bool jump(host::Control control);
    void show_overlay();

    host::Host& host_;
    core::Demo& demo_;
    show::Stage& stage_;
    show::Timeline& timeline_;
    show::DemoPacing& pacing_;
    show::Moment shown_;
    std::uint32_t presented_ = 0;
    bool paused_ = false;
    // The show stands on virtual time where a headless run stands (after a jump or a step):
    // stepping on is one more frame, and play goes on from there in real time.
    bool exact_ = false;
    // When the frames of the last second of play were shown.
    std::deque<std::chrono::steady_clock::time_point> last_second_;
};

}  // namespace app
