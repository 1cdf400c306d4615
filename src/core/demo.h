// The demo's start-up in its fixed order and its shut-down; the show runs between the two.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/buffers.h"
#include "core/frame.h"
#include "gfx/random.h"
#include "gfx/strips.h"
#include "gfx/types.h"
#include "platform/platform.h"
#include "video/video.h"

namespace core {

// What the demo is told by its command line.
struct DemoSettings {
    video::VideoSettings video;
    video::MenuAnswers answers;
    // Empty: "tortilla.xm" from the data folder; else a module of the user's, by its path.
    std::string module_file;
    // The first key poll at or after this tick ends the show as Esc would.
    std::optional<std::uint32_t> tick_limit;
    // Threads the frames' strips of work (and the presentation's conversion) are spread over,
    // the program's own included; the pictures are the same with any number.
    int threads = 1;
};

// Everything the show draws with and the machine it runs on. Failures of the start-up end the
// program with their console line (platform::Exit).
class Demo {
  public:
    Demo(platform::Platform& platform, const DemoSettings& settings);
    Demo(const Demo&) = delete;
    Demo& operator=(const Demo&) = delete;

    // Start-up steps 1 to 4: keyboard flush, sine tables, buffers, assets.
    void prepare();
    // Steps 5 to 9: the music, the tick timer, the video set-up and mode, the music's start;
    // tick_count back to 0 just before the first scene.
    void start();
    // Frame rate, music off, timer off, text mode, the rate line; then, when the music's output
    // failed (a soundtrack file not written), its line and exit code 1.
    void shut_down();

    // After start(): keeps what the scenes draw over (the work screens, the scratch textures,
    // the heights, the grid, the frame, the projection) as the start-up left it, for restart().
    void keep_show_start();
    // The show back at its start, as start() left it: the timer and the music stopped, then
    // `rewind_time` (the machine's clock back to where the show's time begins, nothing running
    // on it), the timer and the music started again, the counters at 0 and what the scenes draw
    // over as keep_show_start() kept it.
    void restart_show(const std::function<void()>& rewind_time);

    // The frame the scenes draw into (after start()).
    gfx::ScreenBuffer& frame() { return *video::frame(video); }

    platform::Platform& platform;
    DemoSettings settings;
    Buffers buffers;
    Assets assets;
    // The program's one random sequence; only the texture generators draw from it.
    gfx::RandomState random_state;
    // The projection centre and eye distance the landscape and the point cloud share.
    gfx::Projection projection;
    gfx::Strips strips;
    video::PlatformConsole video_console;
    video::Engine video;
    FramePacing pacing;

  private:
    // What keep_show_start() kept: each buffer's bytes, in one block.
    std::vector<std::uint8_t> show_start_;
    gfx::Projection projection_at_start_;
};

// The video start-up and mode switch, then the test picture at every retrace until Esc (or
// until the tick limit counts that many frames, or `after_frame` returns false), then text mode.
void run_test_card(platform::Platform& platform, const DemoSettings& settings,
                   const std::function<bool()>& after_frame = {});

}  // namespace core
