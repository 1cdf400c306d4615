// Command-line parsing: a table of the options, a table of the rules between them, one line for
// anything refused.
#include "app/options.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <filesystem>
#include <initializer_list>
#include <set>
#include <string_view>

#include "base/escape.h"
#include "base/numbers.h"
#include "host/machine/input_files.h"
#include "host/machine/vesa_card.h"
#include "platform/timing.h"
#include "record/encoder.h"
#include "record/frame_files.h"
#include "video/video.h"

namespace app {

namespace {

// Sets no range of its own: --threads, --mode and the others with limits test them on the result,
// while --ticks and --tick take whatever number comes back. An empty result makes the option's
// `apply` refuse the word.
std::optional<std::uint32_t> parse_uint(const std::string& text) {
    return base::parse_count(text);
}

// Seconds as digits with an optional fraction ("20", "2.5"), nothing else.
std::optional<double> parse_seconds(const std::string& text) {
    // This test has to come before from_chars, which also reads a minus sign, an exponent, "inf"
    // and "nan". Without it "1e3" would pass as 1000, and "-5" would pass the --outro limit, which
    // looks only at the upper end.
    if (text.empty() || text.find_first_not_of("0123456789.") != std::string::npos)
        return std::nullopt;
    double value = 0;
    auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    // from_chars stops at the first character it cannot use, so the end has to be compared too:
    // "1.2.3" reads as 1.2 with ".3" left over and is refused. A lone "." gives an error code, as
    // does a number too large for a double.
    if (ec != std::errc() || end != text.data() + text.size() || !std::isfinite(value))
        return std::nullopt;
    return value;
}

// Compares whole words, case included: "LFB" is not "lfb".
bool one_of(const std::string& value, std::initializer_list<std::string_view> names) {
    return std::find(names.begin(), names.end(), value) != names.end();
}

// Takes a value for an option; false refuses it.
using Apply = bool (*)(ParseResult&, const std::string&);

// One option. A flag has no value name and ignores the value its `apply` is given.
struct OptionEntry {
    // Matched whole against a word of the command line. The rule tables below refer to options by
    // this same text, so a renamed option has to be renamed there as well.
    std::string_view name;
    std::string_view value_name;  // after the name in --help; empty: a flag
    std::string_view help;        // empty: an alias, left out of --help
    std::string_view accepted;    // added to the line refusing a value whose limits are not plain
    // Many entries store the value before they test it, so after a refusal the options may hold
    // the bad value. That does no harm as long as parse_options returns at once with its error set
    // and the caller reads the error first.
    Apply apply;
};

// The mode numbers a menu can ever show; a card that lists fewer modes is checked by the menu.
constexpr int kMenuLines = video::ModeList::kCapacity;
// The check in --mode follows kMenuLines, but its "1 to 5" is plain text. A different capacity
// stops the build here until that text is changed with it.
static_assert(kMenuLines == 5, "the line refusing --mode says 1 to 5");

// In the order --help lists them.
const OptionEntry kOptions[] = {
    {"--headless", "", "no window or sound device; virtual time, repeatable runs", "",
     [](ParseResult& r, const std::string&) { return r.options.headless = true; }},
    {"--raw-console", "", "write the console's exact DOS bytes (code page 437, CR LF)", "",
     [](ParseResult& r, const std::string&) { return r.options.raw_console = true; }},
    {"--data", "DIR", "data folder (else $SUNRISE_DATA, then next to the program)", "",
     [](ParseResult& r, const std::string& v) {
         r.options.data_dir = v;
         return !v.empty();
     }},
    {"--ticks", "N", "end the show at the first key poll at or after tick N", "",
     [](ParseResult& r, const std::string& v) {
         r.options.ticks = parse_uint(v);
         // Zero is accepted at this point. Whether a limit makes sense depends on where the show
         // starts, which is known only when every word has been read, so parse_options tests it at
         // its end.
         return r.options.ticks.has_value();
     }},
    {"--threads", "N", "spread each frame's work over N threads (same pictures)", "1 to 64",
     [](ParseResult& r, const std::string& v) {
         const std::optional<std::uint32_t> n = parse_uint(v);
         // A word that is no number and a number outside the range both end as nullopt, which the
         // next line refuses: "0", "65" and "two" all get the same line with "1 to 64".
         r.options.threads = n && *n >= 1 && *n <= 64 ? std::optional<int>(int(*n)) : std::nullopt;
         return r.options.threads.has_value();
     }},
    {"--nosound", "", "play no sound (the music still drives the show)", "",
     [](ParseResult& r, const std::string&) { return r.options.nosound = true; }},
    {"--module", "FILE", "play FILE in place of tortilla.xm", "",
     [](ParseResult& r, const std::string& v) {
         r.options.module_file = v;
         return !v.empty();
     }},
    {"--wav", "FILE", "with --headless or --record: write the soundtrack as played", "",
     [](ParseResult& r, const std::string& v) {
         r.options.wav_file = v;
         return !v.empty();
     }},
    {"--card", "NAME", "virtual video card: vbe2 (default), vbe12, novesa, many", "",
     [](ParseResult& r, const std::string& v) {
         r.options.card = v;
         return host::is_card_name(v);
     }},
    {"--auto", "", "choose the display mode automatically", "",
     [](ParseResult& r, const std::string&) { return r.options.auto_mode = true; }},
    {"--mode", "N", "answer the mode menu with N", "1 to 5",
     [](ParseResult& r, const std::string& v) {
         const std::optional<std::uint32_t> n = parse_uint(v);
         if (!n || *n < 1 || *n > kMenuLines) return false;
         r.options.mode = int(*n);
         return true;
     }},
    {"--access", "lfb|bank", "answer the access question", "",
     [](ParseResult& r, const std::string& v) {
         r.options.access = v;
         // demo_settings relies on these being the only two words: it takes whatever is not "lfb"
         // for the bank answer.
         return one_of(v, {"lfb", "bank"});
     }},
    {"--palette", "rgb|gray", "answer the palette question", "",
     [](ParseResult& r, const std::string& v) {
         r.options.palette = v;
         return one_of(v, {"rgb", "gray"});
     }},
    {"--test-card", "", "show a fixed test picture instead of the show", "",
     [](ParseResult& r, const std::string&) { return r.options.test_card = true; }},
    {"--fullscreen", "", "start in fullscreen (Alt+Enter or F11 toggles)", "",
     [](ParseResult& r, const std::string&) { return r.options.fullscreen = true; }},
    {"--scale", "N", "window of N times 320 x 240", "1 to 16",
     [](ParseResult& r, const std::string& v) {
         const std::optional<std::uint32_t> n = parse_uint(v);
         if (!n || *n < 1 || *n > 16) return false;
         r.options.scale = int(*n);
         return true;
     }},
    {"--no-aspect", "", "square pixels instead of the 4:3 picture", "",
     [](ParseResult& r, const std::string&) { return r.options.no_aspect = true; }},
    {"--vsync", "on|off", "pictures in step with the display's refreshes (default on)", "",
     [](ParseResult& r, const std::string& v) {
         // Any word but "on" stores false here, so "yes" would switch vsync off if the next line
         // did not refuse it.
         r.options.vsync = v == "on";
         return one_of(v, {"on", "off"});
     }},
    {"--dump-assets", "DIR", "write every prepared buffer to DIR and exit", "",
     [](ParseResult& r, const std::string& v) {
         r.options.dump_assets_dir = v;
         // An empty path is refused because an empty dump_assets_dir stands for an option that was
         // not given: accepted, `--dump-assets ""` would run the show instead. The other output
         // paths are read the same way.
         return !v.empty();
     }},
    {"--frames", "DIR", "write every presented frame to DIR/frame_NNNNNN.png", "",
     [](ParseResult& r, const std::string& v) {
         r.options.frames_dir = v;
         return !v.empty();
     }},
    {"--frames-every", "K", "with --frames: keep every Kth frame only", "1 or more",
     [](ParseResult& r, const std::string& v) {
         const std::optional<std::uint32_t> n = parse_uint(v);
         if (!n || *n == 0) return false;
         r.options.frames_every = *n;
         return true;
     }},
    {"--scene-log", "FILE", "write a CSV line per presented frame: tick, scene, syncs", "",
     [](ParseResult& r, const std::string& v) {
         r.options.scene_log = v;
         return !v.empty();
     }},
    {"--present-log", "FILE", "write a CSV line per frame the window shows: time, tick", "",
     [](ParseResult& r, const std::string& v) {
         r.options.present_log = v;
         return !v.empty();
     }},
    {"--list-scenes", "", "the show's scenes, by number and name", "",
     [](ParseResult& r, const std::string&) { return r.list_scenes = true; }},
    {"--scene", "N", "start the show at scene N, fast-forwarded to it", "1 to 20",
     [](ParseResult& r, const std::string& v) {
         const std::optional<std::uint32_t> n = parse_uint(v);
         // Scene 1 is accepted and leaves an ordinary run from the start, since host_settings and
         // the fast-forward act only on a later scene. It still counts as given for the rules, so
         // `--scene 1 --wav FILE` is refused.
         if (!n || *n < 1 || *n > 20) return false;
         r.options.start_scene = int(*n);
         return true;
     }},
    {"--tick", "T", "start the show at tick T (70 a second), exactly as from the start", "",
     [](ParseResult& r, const std::string& v) {
         // Tick 0 is accepted and causes no fast-forward, but as with --scene the option counts as
         // given when the rules are checked.
         r.options.start_tick = parse_uint(v);
         return r.options.start_tick.has_value();
     }},
    {"--record", "FILE", "render the show into a .mp4 (H.264, AAC) or .mkv (lossless) file",
     "a .mp4 or .mkv file",
     [](ParseResult& r, const std::string& v) {
         r.options.record_file = v;
         record::VideoForm form;
         // Only whether the name has a known form matters here; the form itself is dropped. The
         // last test refuses a path that ends as a folder does.
         return record::video_form_of(v, form) && v.back() != '/';
     }},
    {"--fps", "N", "with --record: N frames a second (default 70, one a tick)", "1 to 70",
     [](ParseResult& r, const std::string& v) {
         const std::optional<std::uint32_t> n = parse_uint(v);
         if (!n || *n < 1 || *n > 70) return false;
         r.options.record_fps = *n;
         return true;
     }},
    {"--record-scale", "N", "with --record: pixels N columns wide, 6N/5 lines high", "1 to 16",
     [](ParseResult& r, const std::string& v) {
         const std::optional<std::uint32_t> n = parse_uint(v);
         if (!n || *n < 1 || *n > 16) return false;
         r.options.record_scale = int(*n);
         return true;
     }},
    {"--outro", "SECONDS", "how long a capture or benchmark runs the last scene (20)",
     "0 to 3600 seconds",
     [](ParseResult& r, const std::string& v) {
         const std::optional<double> seconds = parse_seconds(v);
         // No lower test is needed, as parse_seconds lets no minus sign through; 0 is allowed. The
         // upper limit also keeps the later conversion small: 3600 seconds are about 252,000
         // ticks, far inside 32 bits.
         if (!seconds || *seconds > 3600) return false;
         r.options.outro_seconds = *seconds;
         return true;
     }},
    {"--benchmark", "", "time a headless run of the whole show and print a table", "",
     [](ParseResult& r, const std::string&) { return r.options.benchmark = true; }},
    {"--version", "", "print the program's version", "",
     [](ParseResult& r, const std::string&) { return r.show_version = true; }},
    {"--help", "", "print this list of options", "",
     [](ParseResult& r, const std::string&) { return r.show_help = true; }},
    {"-h", "", "", "", [](ParseResult& r, const std::string&) { return r.show_help = true; }},
};

// The second and third names are alternatives, and either one satisfies the rule; an empty third
// name leaves the second as the only way. The companion may stand anywhere on the command line.
const OptionRequirement kRequirements[] = {
    {"--wav", "--headless", "--record"},
    {"--frames-every", "--frames", ""},
    {"--fps", "--record", ""},
    {"--record-scale", "--record", ""},
    {"--outro", "--record", "--benchmark"},
};

// The second asks for something the first makes impossible.
const OptionConflict kConflicts[] = {
    {"--auto", "--mode", "--auto chooses the mode itself"},
    {"--test-card", "--dump-assets", "each runs in place of the show"},
    {"--test-card", "--module", "the test card plays no music"},
    {"--test-card", "--wav", "the test card plays no music"},
    {"--dump-assets", "--module", "the dump ends before the music"},
    {"--dump-assets", "--wav", "the dump ends before the music"},
    {"--dump-assets", "--ticks", "the dump ends before the show"},
    {"--dump-assets", "--auto", "the dump ends before the video set-up"},
    {"--dump-assets", "--mode", "the dump ends before the video set-up"},
    {"--dump-assets", "--access", "the dump ends before the video set-up"},
    {"--dump-assets", "--palette", "the dump ends before the video set-up"},
    {"--headless", "--fullscreen", "--headless opens no window"},
    {"--headless", "--scale", "--headless opens no window"},
    {"--headless", "--no-aspect", "--headless opens no window"},
    {"--headless", "--vsync", "--headless opens no window"},
    {"--headless", "--present-log", "--headless opens no window"},
    {"--test-card", "--frames", "the test card is no show"},
    {"--test-card", "--scene-log", "the test card is no show"},
    {"--dump-assets", "--frames", "the dump ends before the show"},
    {"--dump-assets", "--scene-log", "the dump ends before the show"},
    {"--test-card", "--present-log", "the test card is no show"},
    {"--dump-assets", "--present-log", "the dump ends before the show"},
    {"--dump-assets", "--vsync", "the dump opens no window"},
    {"--record", "--benchmark", "each is a whole run of its own"},
    {"--record", "--test-card", "a capture is of the show"},
    {"--record", "--dump-assets", "the dump ends before the show"},
    {"--record", "--scale", "a capture has --record-scale and opens no window"},
    {"--record", "--fullscreen", "a capture opens no window"},
    {"--record", "--vsync", "a capture opens no window"},
    {"--record", "--present-log", "a capture opens no window"},
    {"--benchmark", "--test-card", "the benchmark times the show"},
    {"--benchmark", "--dump-assets", "the dump ends before the show"},
    {"--benchmark", "--scale", "the benchmark opens no window"},
    {"--benchmark", "--fullscreen", "the benchmark opens no window"},
    {"--benchmark", "--vsync", "the benchmark opens no window"},
    {"--benchmark", "--present-log", "the benchmark opens no window"},
    {"--benchmark", "--frames", "the benchmark times the show alone, writing nothing"},
    {"--benchmark", "--scene-log", "the benchmark times the show alone, writing nothing"},
    {"--benchmark", "--wav", "the benchmark times the show alone, writing nothing"},
    {"--scene", "--test-card", "the test card is no show"},
    {"--scene", "--dump-assets", "the dump ends before the show"},
    {"--scene", "--wav", "the file holds the soundtrack from the song's start"},
    {"--scene", "--tick", "each says where the show starts"},
    {"--tick", "--test-card", "the test card is no show"},
    {"--tick", "--dump-assets", "the dump ends before the show"},
    {"--tick", "--wav", "the file holds the soundtrack from the song's start"},
};

// The entry returned lives in the static table, so its name can be kept after the command line's
// own strings are gone.
const OptionEntry* find_option(std::string_view name) {
    for (const OptionEntry& o : kOptions)
        if (o.name == name) return &o;
    return nullptr;
}

// A word that names an option is never taken as another option's value, so that a value left
// out does not swallow the next option ("--data --headless").
bool is_option_word(const std::string& word) {
    // Two leading dashes are enough, known option or not, so a mistyped option is not taken for a
    // file name either. The table lookup adds "-h". A file whose name starts that way can still be
    // given as "./--name".
    return word.starts_with("--") || find_option(word) != nullptr;
}

// Joining a std::string and a string_view with + is not something the standard library offers
// here, so the message builders turn each view into a string first.
std::string str(std::string_view text) {
    return std::string(text);
}

// Every option that names something the run writes, and whether that is a folder of frames. A
// new output option joins the rule that no two outputs name the same file by a line here.
struct OutputOption {
    std::string_view name;
    // A pointer to the member, not a path: check_outputs applies it to the options just parsed,
    // which lets one static table serve any Options object.
    std::string Options::*path;
    bool frame_folder;
};
const OutputOption kOutputOptions[] = {
    {"--record", &Options::record_file, false},
    {"--wav", &Options::wav_file, false},
    {"--scene-log", &Options::scene_log, false},
    {"--frames", &Options::frames_dir, true},
    {"--dump-assets", &Options::dump_assets_dir, false},
    {"--present-log", &Options::present_log, false},
};

// Whether two outputs would write the same file: one file (host::same_file), or a file named as
// one of a frame folder's.
bool same_output(const std::string& a, bool a_frames, const std::string& b, bool b_frames) {
    // Settles every pair that is not one folder of frames and one file. What follows handles that
    // mixed pair only.
    if (host::same_file(a, b)) return true;
    if (a_frames && !b_frames) {
        const std::filesystem::path file(b);
        // With `--frames out --scene-log out/frame_000001.png` the parent "out" is the frame
        // folder and the name is one a frame would take, so the two clash; out/log.csv in the same
        // folder does not. A bare file name has an empty parent, which is replaced by "." so that
        // it still matches `--frames .`.
        return host::same_file(file.has_parent_path() ? file.parent_path().string() : ".", a) &&
               record::is_frame_file_name(file.filename().string());
    }
    // Swaps the two so that the folder comes first. The inner call then ends in the branch above,
    // so this goes one level deep and no further.
    if (b_frames && !a_frames) return same_output(b, true, a, false);
    return false;
}

// Two outputs on one file would leave one of them lost: refused.
std::string check_outputs(const Options& o) {
    // Starting the inner loop at i + 1 meets each pair once and keeps an option from being
    // compared with itself.
    for (std::size_t i = 0; i < std::size(kOutputOptions); ++i)
        for (std::size_t j = i + 1; j < std::size(kOutputOptions); ++j) {
            const OutputOption &a = kOutputOptions[i], &b = kOutputOptions[j];
            const std::string &pa = o.*a.path, &pb = o.*b.path;
            // An empty path means the option was not given, and has to be skipped before the
            // comparison: otherwise two absent outputs could be taken for the same file.
            if (pa.empty() || pb.empty() || !same_output(pa, a.frame_folder, pb, b.frame_folder))
                continue;
            // The file, where one of them is a folder of frames.
            const std::string& file = b.frame_folder ? pa : pb;
            return "sunrise: " + str(a.name) + " and " + str(b.name) + " name the same file (" +
                   base::escaped(file) + "): one would be lost";
        }
    return {};
}

// The first rule the given options break, as the line for the user (a contradiction before a
// missing companion, which would not mend it); empty when none.
std::string check_rules(const std::set<std::string_view>& given) {
    // The order of the table decides which line the user sees when several pairs clash.
    // `--benchmark --wav FILE` breaks a conflict and a requirement at once; asking for --headless
    // would not help, so the conflict is the one reported.
    for (const OptionConflict& c : kConflicts)
        if (given.contains(c.first) && given.contains(c.second))
            return "sunrise: " + str(c.first) + " and " + str(c.second) +
                   " cannot be used together (" + str(c.why) + ")";
    // A rule is passed over when its option is absent or its first companion is there. `--outro 5`
    // alone gets as far as the second companion and ends as "--outro needs --record or
    // --benchmark".
    for (const OptionRequirement& r : kRequirements) {
        if (!given.contains(r.option) || given.contains(r.needs)) continue;
        if (r.or_needs.empty()) return "sunrise: " + str(r.option) + " needs " + str(r.needs);
        if (!given.contains(r.or_needs))
            return "sunrise: " + str(r.option) + " needs " + str(r.needs) + " or " +
                   str(r.or_needs);
    }
    return {};
}

}  // namespace

// Expects seconds that are not negative and whose ticks fit 32 bits, because converting a double
// outside that range to an integer is undefined. --outro is bounded by its own check, and main
// raises negative sync times to 0 before calling.
std::uint32_t ticks_of_seconds(double seconds) {
    // Multiplying first keeps the whole expression in floating point, so the rate of about 70.002
    // ticks a second is not cut to a whole number whatever type the constants have. Thus 2.5 s is
    // about 175.005 ticks and gives 176, and 0 s gives 0.
    const double ticks = seconds * platform::kPitHz / platform::kTickPeriod;
    // At least that long (20 s is 1400.04 ticks: 1401); an error of the division below a
    // millionth of a tick does not add one.
    return std::uint32_t(std::ceil(ticks - 1e-6));
}

// Depends on nothing but the options. The program calls it again during the run just to ask
// whether it is headless, so it must keep giving the same answer and have no side effects.
host::HostSettings host_settings(const Options& o) {
    host::HostSettings s;
    // A dump shows nothing and plays nothing: it needs no display. Captures and the benchmark
    // run on virtual time, without a window or a sound device.
    s.headless = o.headless || !o.dump_assets_dir.empty() || !o.record_file.empty() || o.benchmark;
    // A run that starts further on first fast-forwards in virtual time; the program asks the host
    // to switch to real time once that part is done.
    s.virtual_until_switch = o.start_scene > 1 || o.start_tick.value_or(0) > 0;
    s.raw_console = o.raw_console;
    s.data_dir = o.data_dir;
    s.card = o.card;
    s.nosound = o.nosound;
    s.wav_file = o.wav_file;
    // Filled by position, so these values must follow the order of the fields in WindowOptions.
    s.window = host::WindowOptions{o.fullscreen, o.scale, o.no_aspect, ".", o.vsync};
    return s;
}

// Most settings are written only when their option was given, which leaves the defaults of
// DemoSettings in force for the rest.
core::DemoSettings demo_settings(const Options& o) {
    core::DemoSettings s;
    if (o.auto_mode) s.video.user_setup = 0;
    // `--access bank` acts twice: it sets this flag and, below, answers the question with 2.
    // `--access lfb` only gives the answer 1 and leaves the flag at its default. --palette works
    // the same way, with gray in the place of bank.
    if (o.access == "bank") s.video.bank_only = 0xFF;
    if (o.palette == "gray") s.video.grayscale = 0xFF;
    s.answers.mode = o.mode;
    if (!o.access.empty()) s.answers.access = o.access == "lfb" ? 1 : 2;
    if (!o.palette.empty()) s.answers.palette = o.palette == "rgb" ? 1 : 2;
    s.module_file = o.module_file;
    s.tick_limit = o.ticks;
    // Without --threads the work stays on one thread.
    s.threads = o.threads.value_or(1);
    return s;
}

std::string usage_text() {
    constexpr std::size_t kHelpColumn = 21;  // where the descriptions start, after two blanks
    std::string text = "usage: sunrise [options]\n";
    // Built from the entries the parser itself searches, so --help cannot list an option that
    // would be refused as unknown.
    for (const OptionHelp& o : documented_options()) {
        std::string left = str(o.name);
        if (!o.value_name.empty()) left.append(" ").append(o.value_name);
        // Pads the name to the help column. "--mode N" is 8 characters and gets 13 blanks; a name
        // of 21 or more would push its description to the right but still keep one blank, as the
        // size is at least one more than the text.
        left.resize(std::max(left.size() + 1, kHelpColumn), ' ');
        text.append("  ").append(left).append(o.help).append("\n");
    }
    return text;
}

std::vector<OptionHelp> documented_options() {
    std::vector<OptionHelp> list;
    for (const OptionEntry& o : kOptions)
        if (!o.help.empty()) list.push_back({o.name, o.value_name, o.help, o.accepted});
    return list;
}

// The view is over the static table that check_rules walks, so it stays valid for the whole run
// and shows the rules that are really applied.
std::span<const OptionRequirement> option_requirements() {
    return kRequirements;
}

std::span<const OptionConflict> option_conflicts() {
    return kConflicts;
}

std::string version_line() {
    // The two parts are joined by the compiler, so SUNRISE_VERSION has to be a macro that expands
    // to a string literal.
    return "sunrise " SUNRISE_VERSION;
}

// Stops at the first thing it refuses, with the options filled only up to there, so a caller must
// look at `error` before anything else. Help and version requests get no exemption: `--help
// --bogus` ends in the error line, not the help.
ParseResult parse_options(const std::vector<std::string>& args) {
    ParseResult result;
    // Holds the names from the option table rather than the words of `args`. The rules are checked
    // against this set and not against the options, since a value may equal its default and still
    // have been given.
    std::set<std::string_view> given;
    for (std::size_t i = 0; i < args.size(); ++i) {
        const std::string& arg = args[i];
        const OptionEntry* option = find_option(arg);
        if (!option) {
            result.error = "sunrise: unknown option '" + arg + "' (try --help)";
            return result;
        }
        // Inserting and testing for a repeat are one step: insert reports false when the name was
        // already there.
        const bool repeated = !given.insert(option->name).second;
        if (option->value_name.empty()) {
            option->apply(result, {});  // a flag given twice is still the same flag
            continue;
        }
        // Refused rather than letting the last one win: `--mode 1 --mode 2` gives no hint which
        // was meant.
        if (repeated) {
            result.error = "sunrise: " + arg + " given twice";
            return result;
        }
        if (i + 1 >= args.size()) {
            result.error = "sunrise: option " + arg + " needs a value";
            return result;
        }
        // Moves the loop past the value, so that it is not read as an option on the next round.
        const std::string& value = args[++i];
        if (is_option_word(value)) {
            result.error =
                "sunrise: option " + arg + " needs a value, but " + value + " is an option";
            return result;
        }
        if (!option->apply(result, value)) {
            result.error = "sunrise: bad value for " + arg + ": '" + value + "'";
            // For `--mode 9` the line becomes "sunrise: bad value for --mode: '9' (1 to 5)".
            if (!option->accepted.empty()) result.error += " (" + str(option->accepted) + ")";
            return result;
        }
    }
    // Waits until every word is read, because a clash or a companion may come later on the line.
    // Each check after this one runs only while the error is still empty, so the first message
    // found is the one kept.
    result.error = check_rules(given);
    const Options& o = result.options;
    if (result.error.empty()) result.error = check_outputs(o);
    // Equal ticks are refused too: `--tick 700` needs --ticks 701 or more. Only --tick can be
    // judged here, since the tick at which a later scene starts depends on the module's sync
    // commands. `--ticks 0 --tick 0` is caught by this test, so the next one need only look at
    // runs without --tick.
    if (result.error.empty() && o.ticks && o.start_tick && *o.ticks <= *o.start_tick)
        result.error = "sunrise: --ticks " + std::to_string(*o.ticks) + " is not after --tick " +
                       std::to_string(*o.start_tick) + ": the show would end where it starts";
    // The show starts at tick 0: a run that ends there shows nothing of what it was asked for.
    if (result.error.empty() && o.ticks == 0u && o.start_scene == 1 && !o.start_tick)
        result.error = "sunrise: --ticks 0 is not past the start of scene 1 (tick 0)";
    return result;
}

}  // namespace app
