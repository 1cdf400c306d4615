// Command-line parsing: every option, its value checked, a clear line for anything else.
#include "app/options.h"

#include <charconv>
#include <functional>
#include <map>

namespace app {

namespace {

bool parse_uint(const std::string& text, std::uint32_t& value) {
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    return ec == std::errc() && end == text.data() + text.size() && !text.empty();
}

}  // namespace

host::HostSettings host_settings(const Options& o) {
    host::HostSettings s;
    // A dump shows nothing and plays nothing: it needs no display.
    s.headless = o.headless || !o.dump_assets_dir.empty();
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
           "  --wav FILE           with --headless: write the soundtrack as played\n"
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
                return result;
            }
        } else {
            result.error = "sunrise: unknown option '" + arg + "' (try --help)";
            return result;
        }
    }
    if (!o.wav_file.empty() && !o.headless) result.error = "sunrise: --wav needs --headless";
    return result;
}

}  // namespace app
