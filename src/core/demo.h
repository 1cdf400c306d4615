// The demo's start-up in its fixed order and its shut-down; the show runs between the two.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "core/assets.h"
#include "core/buffers.h"
#include "core/frame.h"
#include "gfx/random.h"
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
    video::PlatformConsole video_console;
    video::Engine video;
    FramePacing pacing;
};

// The video start-up and mode switch, then the test picture at every retrace until Esc (or
// until the tick limit counts that many frames), then text mode.
void run_test_card(platform::Platform& platform, const DemoSettings& settings);

}  // namespace core
