// The progress line of long work (captures, frame dumps, fast-forward, the benchmark): one line
// on the terminal, redrawn in place and gone at the end; nothing when stderr is no terminal.
#pragma once

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>

#include "show/demo_show.h"

namespace record {

// What the line says, from what is known of the work.
struct ProgressState {
    std::string label;                   // "recording show.mp4"
    int scene = 0;                       // the scene of the last frame
    std::uint64_t done = 0;              // frames so far
    std::optional<std::uint64_t> total;  // frames the work will draw, when known
    double seconds = 0;                  // since the work began
};
// "recording show.mp4: scene 6 photo wall, 31%, 912 frames/s, 0:07 left", the parts that are
// not known left out, cut to `width` characters.
std::string progress_line(const ProgressState& state, std::size_t width);

class Progress final : public show::FrameObserver, public show::FastForwardObserver {
  public:
    Progress();
    ~Progress() override;
    Progress(const Progress&) = delete;
    Progress& operator=(const Progress&) = delete;

    // A new piece of work, and how many frames it will draw if that is known.
    void begin(std::string label, std::optional<std::uint64_t> total);
    // The work ends once the last scene has run this many ticks (or at the total, if sooner):
    // from the last scene's first frame on, the total is exact.
    void end_in_last_scene_after(std::uint64_t ticks) { last_scene_ticks_ = ticks; }
    // The work began in the last scene (after a seek): its total is exact already.
    void last_scene_began() { last_scene_seen_ = true; }
    // The line goes; the next work draws it again.
    void clear();
    // A line of its own until clear(), for work that counts no frames ("finishing show.mp4").
    void say(const std::string& text);

    void presented(std::uint32_t number, const show::PresentedFrame& frame) override;
    void skipped(std::uint32_t frames, int scene) override;

  private:
    void advance(int scene);

    bool terminal_ = false;
    bool shown_ = false;
    ProgressState state_;
    std::optional<std::uint64_t> last_scene_ticks_;
    bool last_scene_seen_ = false;
    std::chrono::steady_clock::time_point started_, drawn_;
};

}  // namespace record
