// The command line, parsed into the settings of the host and of the demo.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "core/demo.h"
#include "host/native/host.h"

namespace app {

struct Options {
    // Running
    bool headless = false;               // no window, no sound device, virtual time
    bool raw_console = false;            // write the exact DOS bytes (code page 437, CR LF)
    std::string data_dir;                // --data DIR; empty: the search of host::set_data_dir
    std::optional<std::uint32_t> ticks;  // --ticks N: the first key poll at or after tick N is Esc
    bool nosound = false;                // no sound device ("No sound"); the sequencer still runs
    std::optional<int> threads;          // --threads N; unset: the default of the run's kind
    // Music
    std::string module_file;  // --module FILE in place of "tortilla.xm"
    std::string wav_file;     // --wav FILE (with --headless): the soundtrack as played
    // Video
    std::string card = "vbe2";  // --card vbe2|vbe12|novesa|many
    bool auto_mode = false;     // --auto: the automatic mode choice
    std::optional<int> mode;    // --mode N answers "Select mode: "
    std::string access;         // --access lfb|bank
    std::string palette;        // --palette rgb|gray
    bool test_card = false;     // --test-card: a fixed test picture instead of the show
    bool fullscreen = false;
    int scale = 0;           // --scale N: window of N x (320 x 240); 0 picks one
    bool no_aspect = false;  // --no-aspect: square pixels
    bool vsync = true;       // --vsync on|off: pictures in step with the display's refreshes
    // Dumps
    std::string dump_assets_dir;     // --dump-assets DIR
    std::string frames_dir;          // --frames DIR: every presented frame as a PNG file
    std::uint32_t frames_every = 1;  // --frames-every K: keep every Kth
    std::string scene_log;           // --scene-log FILE: a CSV line per presented frame
    std::string present_log;         // --present-log FILE: a CSV line per picture the window shows
    // Capture, seeking, benchmark
    std::string record_file;                  // --record FILE: the show as a video (headless)
    std::optional<std::uint32_t> record_fps;  // --fps N: output frames a second, 1 to 70
    std::optional<int> record_scale;          // --record-scale N: pixels N columns wide
    std::optional<double> outro_seconds;      // --outro SECONDS: the last scene's time
    int start_scene = 1;                      // --scene N: the show starts at scene N
    std::optional<std::uint32_t> start_tick;  // --tick T: the show starts at tick T
    bool benchmark = false;                   // --benchmark: a timed headless run
};

// The last scene runs this long in a capture or a benchmark unless --outro says otherwise.
inline constexpr double kDefaultOutroSeconds = 20;
// Whole ticks for a time in seconds, rounded up.
std::uint32_t ticks_of_seconds(double seconds);

struct ParseResult {
    Options options;
    bool show_help = false;
    bool show_version = false;  // --version: the program's name and version
    bool list_scenes = false;   // --list-scenes: the scenes' numbers and names
    std::string error;          // non-empty: a line for the user, exit code 2
};

ParseResult parse_options(const std::vector<std::string>& args);
std::string usage_text();

// The option table, the one source of --help, the man page and the documentation's test.
struct OptionHelp {
    std::string_view name;        // "--scale"
    std::string_view value_name;  // "N"; empty: a flag
    std::string_view help;        // the line --help prints
    std::string_view accepted;    // the values taken, where they are not plain from the help
};
// Options that mean something only together with another (or_needs: or with that one).
struct OptionRequirement {
    std::string_view option, needs, or_needs;
};
// Options refused together: one of them would be silently ignored.
struct OptionConflict {
    std::string_view first, second, why;
};
// In the order --help lists them, aliases (-h) left out.
std::vector<OptionHelp> documented_options();
std::span<const OptionRequirement> option_requirements();
std::span<const OptionConflict> option_conflicts();
// "sunrise VERSION", the line --version prints.
std::string version_line();

// What the host and the demo are told.
host::HostSettings host_settings(const Options& options);
core::DemoSettings demo_settings(const Options& options);

}  // namespace app
