// The command line: how the host runs the demo (the demo itself reads no arguments).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace host {

struct Options {
    // Running
    bool headless = false;     // no window, no sound device, virtual time
    bool raw_console = false;  // write the exact DOS bytes (code page 437, CR LF)
    std::string data_dir;      // --data DIR; empty: SUNRISE_DATA, data/ beside the program, cwd
    std::optional<std::uint32_t> ticks;  // --ticks N: the first key poll at or after tick N is Esc
    bool nosound = false;                // no sound device ("No sound"); the sequencer still runs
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
    // Dumps
    std::string dump_assets_dir;  // --dump-assets DIR
};

struct ParseResult {
    Options options;
    bool show_help = false;
    std::string error;  // non-empty: a line for the user, exit code 2
};

ParseResult parse_options(const std::vector<std::string>& args);
std::string usage_text();

// The options of this run, set once by main before the demo starts.
const Options& options();
void set_options(const Options& options);

}  // namespace host
