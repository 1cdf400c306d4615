// What a run can keep of its frames: each presented frame as a PNG file, and a log line per frame.
#pragma once

#include <cstdint>
#include <cstdio>
#include <string>

#include "platform/platform.h"
#include "show/demo_show.h"

namespace host {

// DIR/frame_NNNNNN.png for every `every`th presented frame (N counts presented frames from 0):
// the frame's colours as the scenes left them, before any conversion to the display's format.
// A folder that cannot be made or written ends the run (platform::Exit, code 1).
class FrameDump final : public show::FrameObserver {
  public:
    FrameDump(std::string directory, std::uint32_t every);
    void presented(std::uint32_t number, const show::PresentedFrame& frame) override;

  private:
    std::string directory_;
    std::uint32_t every_;
};

// One CSV line per presented frame: frame,tick,scene,sync_count,sync_tick,order,row; the tick
// the frame was drawn for, and the song's position as it stands when the frame is presented.
class SceneLog final : public show::FrameObserver {
  public:
    SceneLog(const std::string& path, platform::MusicPlayer& music);
    ~SceneLog() override;
    SceneLog(const SceneLog&) = delete;
    SceneLog& operator=(const SceneLog&) = delete;
    void presented(std::uint32_t number, const show::PresentedFrame& frame) override;
    // Writes what is buffered; a failure ends the run.
    void finish();

  private:
    std::string path_;
    platform::MusicPlayer& music_;
    std::FILE* file_ = nullptr;
};

}  // namespace host
