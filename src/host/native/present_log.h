// What the window showed: a CSV line per picture put on the display, an output file of the run's
// (written under a temporary name beside its target, put in place when the run ends well).
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>

#include "host/native/output_file.h"

namespace host {

// time_us,refresh,frame,tick, for each frame of the show the window puts out: microseconds
// since the program started, when it went out; the display refresh it went out on (counted from
// the first; empty when the window does not keep to refreshes, or shows the picture at once, as
// a paused show's steps); the show's frame number (as in the scene log) and the tick it was
// drawn for.
class PresentLog {
  public:
    // One of `outputs`, never one of `inputs` (see OutputFile); platform::Exit (code 1) when no
    // file can be made beside `path`.
    PresentLog(const std::string& path, const InputFiles& inputs, Outputs& outputs);
    PresentLog(const PresentLog&) = delete;
    PresentLog& operator=(const PresentLog&) = delete;

    // From the presenter's thread.
    void shown(std::uint64_t time_us, std::optional<std::uint64_t> refresh,
               std::optional<std::uint32_t> frame, std::optional<std::uint16_t> tick);
    // Writes what is buffered and closes the file, which takes its name with the run's other
    // outputs (Outputs::commit); platform::Exit (code 1) when a write failed.
    void finish();

  private:
    std::mutex mutex_;
    std::string path_;
    OutputFile file_;
    std::string buffer_;
};

}  // namespace host
