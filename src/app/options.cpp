// Command-line parsing: every option, its value checked, a clear line for anything else.
#include "app/options.h"

#include <charconv>
#include <cmath>
#include <functional>
#include <map>

#include "host/encoder.h"
#include "platform/timing.h"

namespace app {

namespace {

bool parse_uint(const std::string& text, std::uint32_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

// Seconds as digits with an optional fraction ("20", "2.5"), nothing else.
bool parse_seconds(const std::string& text, double& value) {
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos) return false;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && std::isfinite(value);
}

// The capture, seeking and benchmark options against the rest: one line for the first
// combination that cannot work, else "".
std::string capture_conflicts(const Options& o) {
    const bool record = !o.record_file.empty();
    auto refuse = [](const char* a, const char* b) {
        return std::string("sunrise: ") + a + " and " + b + " do not go together";
    };
    if (o.record_fps && !record) return "sunrise: --fps needs --record";
    if (o.record_scale && !record) return "sunrise: --record-scale needs --record";
    if (o.outro_seconds && !record && !o.benchmark)
        return "sunrise: --outro needs --record or --benchmark";
    const std::pair<const char*, bool> headless_runs[] = {{"--record", record},
                                                          {"--benchmark", o.benchmark}};
    for (const auto& [name, given] : headless_runs) {
        if (!given) continue;
        if (o.test_card) return refuse(name, "--test-card");
        if (!o.dump_assets_dir.empty()) return refuse(name, "--dump-assets");
        // The window's size and mode; a capture has --record-scale, a benchmark no window.
        if (o.scale != 0) return refuse(name, "--scale");
        if (o.fullscreen) return refuse(name, "--fullscreen");
    }
    if (record && o.benchmark) return refuse("--record", "--benchmark");
    // The benchmark times the show alone: no files written meanwhile.
    if (o.benchmark && !o.frames_dir.empty()) return refuse("--benchmark", "--frames");
    if (o.benchmark && !o.scene_log.empty()) return refuse("--benchmark", "--scene-log");
    if (o.benchmark && !o.wav_file.empty()) return refuse("--benchmark", "--wav");
    if (o.start_scene > 1) {
        if (o.test_card) return refuse("--scene", "--test-card");
        if (!o.dump_assets_dir.empty()) return refuse("--scene", "--dump-assets");
        // The file holds the soundtrack from the song's start; a capture has the sound from the
        // scene on.
        if (!o.wav_file.empty()) return refuse("--scene", "--wav");
    }
    return "";
}

}  // namespace

std::uint32_t ticks_of_seconds(double seconds) {
    const double ticks = seconds * platform::kPitHz / platform::kTickPeriod;
    // At least that long (20 s is 1400.04 ticks: 1401); an error of the division below a
    // millionth of a tick does not add one.
    return std::uint32_t(std::ceil(ticks - 1e-6));
}

host::HostSettings host_settings(const Options& o) {
    host::HostSettings s;
    // Captures and the benchmark run on virtual time, without a window or a sound device.
    s.headless = o.headless || !o.record_file.empty() || o.benchmark;
    s.virtual_until_switch = o.start_scene > 1;
    s.raw_console = o.raw_console;
    s.data_dir = o.data_dir;
    s.card = o.card;
    s.nosound = o.nosound;
    s.wav_file = o.wav_file;
    s.window = host::WindowOptions{o.fullscreen, o.scale, o.no_aspect, "."};
    return s;
}

core::DemoSettings demo_settings(const Options& o) {
    core::DemoSettings s;
    if (o.auto_mode) s.video.user_setup = 0;
    if (o.access == "bank") s.video.bank_only = 0xFF;
    if (o.palette == "gray") s.video.grayscale = 0xFF;
    s.answers.mode = o.mode;
    if (!o.access.empty()) s.answers.access = o.access == "lfb" ? 1 : 2;
    if (!o.palette.empty()) s.answers.palette = o.palette == "rgb" ? 1 : 2;
    s.module_file = o.module_file;
    s.tick_limit = o.ticks;
    return s;
}

std::string usage_text() {
    return "usage: sunrise [options]\n"
           "  --headless           no window or sound device; virtual time, repeatable runs\n"
           "  --raw-console        write the console's exact DOS bytes (code page 437, CR LF)\n"
           "  --data DIR           data folder (else $SUNRISE_DATA, data/ beside the program, .)\n"
           "  --ticks N            end the show at the first key poll at or after tick N\n"
           "  --nosound            play no sound (the music still drives the show)\n"
           "  --module FILE        play FILE in place of tortilla.xm\n"
           "  --wav FILE           with --headless or --record: write the soundtrack as played\n"
           "  --card NAME          virtual video card: vbe2 (default), vbe12, novesa, many\n"
           "  --auto               choose the display mode automatically\n"
           "  --mode N             answer the mode menu with N\n"
           "  --access lfb|bank    answer the access question\n"
           "  --palette rgb|gray   answer the palette question\n"
           "  --test-card          show a fixed test picture instead of the show\n"
           "  --fullscreen         start in fullscreen (Alt+Enter or F11 toggles)\n"
           "  --scale N            window of N times 320 x 240\n"
           "  --no-aspect          square pixels instead of the 4:3 picture\n"
           "  --dump-assets DIR    write every prepared buffer to DIR and exit\n"
           "  --frames DIR         write every presented frame to DIR/frame_NNNNNN.png\n"
           "  --frames-every K     with --frames: keep every Kth frame only\n"
           "  --scene-log FILE     write a CSV line per presented frame: tick, scene, syncs\n"
           "  --list-scenes        the show's scenes, by number and name\n"
           "  --scene N            start the show at scene N (1 to 20), fast-forwarded to it\n"
           "  --record FILE        render the show offline into FILE: .mp4 (H.264 and AAC)\n"
           "                       or .mkv (lossless FFV1 and FLAC), through ffmpeg\n"
           "  --fps N              with --record: N frames a second, 1 to 70 (default 70,\n"
           "                       one a tick)\n"
           "  --record-scale N     with --record: each pixel N columns wide, 6N/5 lines high\n"
           "                       (N lines with --no-aspect); default: 1080 lines or more\n"
           "  --outro SECONDS      with --record or --benchmark: how long the last scene runs\n"
           "                       (default 20)\n"
           "  --benchmark          time a headless run of the whole show and print a table\n"
           "  --help               this text\n";
}

ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult result;
    Options& o = result.options;
    using Flag = std::function<void()>;
    using Valued = std::function<bool(const std::string&)>;
    const std::map<std::string, Flag> flags = {
        {"--headless", [&] { o.headless = true; }},
        {"--raw-console", [&] { o.raw_console = true; }},
        {"--nosound", [&] { o.nosound = true; }},
        {"--auto", [&] { o.auto_mode = true; }},
        {"--test-card", [&] { o.test_card = true; }},
        {"--fullscreen", [&] { o.fullscreen = true; }},
        {"--no-aspect", [&] { o.no_aspect = true; }},
        {"--help", [&] { result.show_help = true; }},
        {"--list-scenes", [&] { result.list_scenes = true; }},
        {"--benchmark", [&] { o.benchmark = true; }},
        {"-h", [&] { result.show_help = true; }},
    };
    const std::map<std::string, Valued> valued = {
        {"--data",
         [&](const std::string& v) {
             o.data_dir = v;
             return !v.empty();
         }},
        {"--ticks",
         [&](const std::string& v) {
             std::uint32_t n;
             if (!parse_uint(v, n)) return false;
             o.ticks = n;
             return true;
         }},
        {"--module",
         [&](const std::string& v) {
             o.module_file = v;
             return !v.empty();
         }},
        {"--wav",
         [&](const std::string& v) {
             o.wav_file = v;
             return !v.empty();
         }},
        {"--card",
         [&](const std::string& v) {
             o.card = v;
             return v == "vbe2" || v == "vbe12" || v == "novesa" || v == "many";
         }},
        {"--mode",
         [&](const std::string& v) {
             std::uint32_t n;
             if (!parse_uint(v, n) || n > 9) return false;
             o.mode = int(n);
             return true;
         }},
        {"--access",
         [&](const std::string& v) {
             o.access = v;
             return v == "lfb" || v == "bank";
         }},
        {"--palette",
         [&](const std::string& v) {
             o.palette = v;
             return v == "rgb" || v == "gray";
         }},
        {"--scale",
         [&](const std::string& v) {
             std::uint32_t n;
             if (!parse_uint(v, n) || n < 1 || n > 16) return false;
             o.scale = int(n);
             return true;
         }},
        {"--dump-assets",
         [&](const std::string& v) {
             o.dump_assets_dir = v;
             return !v.empty();
         }},
        {"--frames",
         [&](const std::string& v) {
             o.frames_dir = v;
             return !v.empty();
         }},
        {"--frames-every",
         [&](const std::string& v) {
             std::uint32_t n;
             if (!parse_uint(v, n) || n == 0) return false;
             o.frames_every = n;
             return true;
         }},
        {"--scene-log",
         [&](const std::string& v) {
             o.scene_log = v;
             return !v.empty();
         }},
        // Capture, seeking, benchmark
        {"--record",
         [&](const std::string& v) {
             o.record_file = v;
             host::VideoForm form;
             return host::video_form_of(v, form) && v.back() != '/';
         }},
        {"--fps",
         [&](const std::string& v) {
             std::uint32_t n;
             if (!parse_uint(v, n) || n < 1 || n > 70) return false;
             o.record_fps = n;
             return true;
         }},
        {"--record-scale",
         [&](const std::string& v) {
             std::uint32_t n;
             if (!parse_uint(v, n) || n < 1 || n > 16) return false;
             o.record_scale = int(n);
             return true;
         }},
        {"--outro",
         [&](const std::string& v) {
             double seconds;
             if (!parse_seconds(v, seconds) || seconds > 3600) return false;
             o.outro_seconds = seconds;
             return true;
         }},
        {"--scene",
         [&](const std::string& v) {
             std::uint32_t n;
             if (!parse_uint(v, n) || n < 1 || n > 20) return false;
             o.start_scene = int(n);
             return true;
         }},
    };
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        if (auto f = flags.find(arg); f != flags.end()) {
            f->second();
        } else if (auto v = valued.find(arg); v != valued.end()) {
            if (i + 1 >= args.size()) {
                result.error = "sunrise: option " + arg + " needs a value";
                return result;
            }
            const std::string& value = args[++i];
            if (!v->second(value)) {
                result.error = "sunrise: bad value for " + arg + ": '" + value + "'";
                if (arg == "--record") result.error += " (a .mp4 or .mkv file)";
                return result;
            }
        } else {
            result.error = "sunrise: unknown option '" + arg + "' (try --help)";
            return result;
        }
    }
    result.error = capture_conflicts(o);
    if (!result.error.empty()) return result;
    if (!o.wav_file.empty() && !o.headless && o.record_file.empty())
        result.error = "sunrise: --wav needs --headless";
    if (o.frames_every != 1 && o.frames_dir.empty())
        result.error = "sunrise: --frames-every needs --frames";
    return result;
}

}  // namespace app
