// What the window showed: a CSV line per picture put on the display, written under a temporary
// name beside its target and put in place when the run ends well.
#pragma once

#include <cstdint>
#include <cstdio>
#include <mutex>
#include <optional>
#include <string>

namespace host {

// time_us,refresh,frame,tick, for each frame of the show the window puts out: microseconds
// since the program started, when it went out; the display refresh it went out on (counted from
// the first; empty when the window does not keep to refreshes, or shows the picture at once, as
// a paused show's steps); the show's frame number (as in the scene log) and the tick it was
// drawn for.
class PresentLog {
  public:
    // platform::Exit (code 1) when no file can be made beside `path`.
    explicit PresentLog(const std::string& path);
    ~PresentLog();  // unfinished: the temporary file removed, `path` left as it was
    PresentLog(const PresentLog&) = delete;
    PresentLog& operator=(const PresentLog&) = delete;

    // From the presenter's thread.
    void shown(std::uint64_t time_us, std::optional<std::uint64_t> refresh,
               std::optional<std::uint32_t> frame, std::optional<std::uint16_t> tick);
    // Puts the file under its name; platform::Exit (code 1) when a write failed.
    void finish();

  private:
    std::mutex mutex_;
    std::string path_, temporary_;
    std::FILE* file_ = nullptr;
    int error_ = 0;  // the first write's error number
};

}  // namespace host
