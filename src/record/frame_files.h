// What a run can keep of its frames: each presented frame as a PNG file, and a log line per frame.
#pragma once

#include <cstdint>
#include <string>

#include "host/native/output_file.h"
#include "platform/platform.h"
#include "show/demo_show.h"

namespace record {

// DIR/frame_NNNNNN.png for every `every`th presented frame (N counts presented frames from 0):
// the frame's colours as the scenes left them, before any conversion to the display's format.
// A folder that cannot be made or written, or that holds frames already (which this run would
// mix with its own), ends the run (platform::Exit, code 1). Each file is whole once it has its
// name, and never one of `inputs`.
class FrameDump final : public show::FrameObserver {
  public:
    FrameDump(std::string directory, std::uint32_t every, const host::InputFiles& inputs);
    void presented(std::uint32_t number, const show::PresentedFrame& frame) override;

  private:
    std::string directory_;
    std::uint32_t every_;
    const host::InputFiles& inputs_;
};

// Whether `name` is one a frame dump writes: frame_NNNNNN.png with six digits or more.
bool is_frame_file_name(const std::string& name);

// One CSV line per presented frame: frame,tick,scene,sync_count,sync_tick,order,row; the tick
// the frame was drawn for, and the song's position as it stands when the frame is presented.
// The file is one of `outputs`: written under a temporary name and kept only when the run ends
// well.
class SceneLog final : public show::FrameObserver {
  public:
    SceneLog(const std::string& path, platform::MusicPlayer& music, const host::InputFiles& inputs,
             host::Outputs& outputs);
    void presented(std::uint32_t number, const show::PresentedFrame& frame) override;
    // Writes what is buffered and closes the file; a failure ends the run.
    void finish();

  private:
    void write_out();

    std::string path_;
    platform::MusicPlayer& music_;
    host::OutputFile file_;
    std::string buffer_;
};

}  // namespace record
