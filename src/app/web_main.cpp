// The program in the web page: the page starts it with its settings, then calls it once per
// frame (the browser's frame callback), and ends it; no loop of its own ever blocks the page.
#include <cstdint>
#include <cstdio>
#include <map>
#include <optional>
#include <string>
#include <vector>

#include "base/numbers.h"
#include "core/demo.h"
#include "core/frame.h"
#include "host/machine/clock.h"
#include "host/machine/vesa_card.h"
#include "host/web/web_host.h"
#include "show/demo_show.h"
#include "show/driver.h"
#include "show/moment.h"
#include "show/seek.h"
#include "show/timeline.h"
#include "video/video.h"

namespace {

using host::web::WebHost;

// Copies of the presented frames the page asked for, by presented-frame number (the numbers
// of the native --frames files), and a scene log line per frame when asked for.
class FrameRecorder final : public show::FrameObserver {
  public:
    void presented(std::uint32_t number, const show::PresentedFrame& frame) override {
        last_tick = frame.tick;
        presented_frames = number + 1;
        // The wide count of the frame's own tick: the 16-bit tick it was drawn for, below now.
        const std::uint32_t now = core::tick_count_wide.load();
        shown.tick = now - std::uint16_t(std::uint16_t(now) - frame.tick);
        shown.scene = frame.scene;
        shown.sync_count = frame.sync_count;
        shown.sync_tick = frame.sync_tick;
        if (auto it = wanted.find(number); it != wanted.end())
            it->second.assign(frame.frame.bytes.begin(), frame.frame.bytes.end());
        if (keep_log) {
            char line[96];
            std::snprintf(line, sizeof line, "%u,%u,%d,%u,%u\n", unsigned(number),
                          unsigned(frame.tick), frame.scene, unsigned(frame.sync_count),
                          unsigned(frame.sync_tick));
            log += line;
        }
    }
    std::map<std::uint32_t, std::vector<std::uint8_t>> wanted;
    bool keep_log = false;
    std::string log;
    std::uint32_t presented_frames = 0;
    std::uint16_t last_tick = 0;
    show::Moment shown;  // the last presented frame, for the overlay
};

// How far into its last scene the show may be sought: the native program's outro, 20 seconds,
// as whole ticks at least that long (20 s is 1400.04 ticks: 1401).
constexpr std::uint32_t kLastSceneTicks = 1401;

struct Program {
    host::web::WebSettings settings;
    core::DemoSettings demo_settings;
    std::optional<WebHost> host;
    std::optional<core::Demo> demo;
    std::optional<show::DemoPacing> pacing;
    std::optional<show::Stage> stage;
    show::Timeline timeline;
    FrameRecorder recorder;
    bool show_running = false;
    std::string overlay;          // the overlay's lines as last asked for
    std::uint32_t last_tick = 0;  // the show's last tick, as a seek past it found it
};

Program& program() {
    static Program p;
    return p;
}

// Ends the program as main would: the console line is out, the message goes to the page's
// error line.
int exit_with(const platform::Exit& exit) {
    Program& p = program();
    if (p.host) p.host->platform().console.flush();
    if (!exit.message.empty()) host::web::page::error_line(exit.message);
    p.show_running = false;
    return exit.code;
}

// Whether `value` is one of a setting's: a count from `least` to `most`.
bool count_within(const std::string& value, std::uint32_t least, std::uint32_t most) {
    const std::optional<std::uint32_t> n = base::parse_count(value);
    return n && *n >= least && *n <= most;
}

}  // namespace

extern "C" {

// Why a setting of the page's address cannot be taken, as the line the native program says for
// its option (numbers and names by the same rules); "" when it can. Settings the page does not
// know are not looked at.
SUNRISE_PAGE_CALL const char* sunrise_setting_error(const char* name_text, const char* value_text) {
    static std::string line;
    const std::string name = name_text, value = value_text;
    std::string accepted;
    bool ok = true;
    if (name == "mode") {
        ok = count_within(value, 1, video::ModeList::kCapacity);
        accepted = "1 to " + std::to_string(video::ModeList::kCapacity);
    } else if (name == "scene") {
        ok = count_within(value, show::kFirstScene, show::kLastScene);
        accepted = "1 to " + std::to_string(show::kLastScene);
    } else if (name == "ticks" || name == "t") {
        ok = base::parse_count(value).has_value();
    } else if (name == "card") {
        ok = host::is_card_name(value);
    } else if (name == "access") {
        ok = value == "lfb" || value == "bank";
    } else if (name == "palette") {
        ok = value == "rgb" || value == "gray" || value == "grey";
    } else if (name == "frames") {
        for (std::size_t at = 0; ok && at <= value.size();) {
            const std::size_t comma = std::min(value.find(',', at), value.size());
            ok = base::parse_count(value.substr(at, comma - at)).has_value();
            at = comma + 1;
        }
        accepted = "frame numbers joined with commas";
    }
    line.clear();
    if (!ok) {
        line = "sunrise: bad value for " + name + ": '" + value + "'";
        if (!accepted.empty()) line += " (" + accepted + ")";
    } else if (name == "ticks" && value == "0") {
        // The show starts at tick 0: a run that ends there shows nothing of it.
        line = "sunrise: ticks 0 is not past the start of the show (tick 0)";
    }
    return line.c_str();
}

// Before sunrise_start: the sync plan, one timer count at a time.
SUNRISE_PAGE_CALL void sunrise_plan_sync(double pit_offset) {
    program().settings.syncs.push_back(std::uint64_t(pit_offset));
}

// Before sunrise_start: where each row of the song starts (SyncPlan::rows), one at a time, and
// the song's loop, for the song's place in the overlay.
SUNRISE_PAGE_CALL void sunrise_plan_row(double at, int order, int row) {
    program().settings.rows.push_back({std::uint64_t(at), order, row});
}
SUNRISE_PAGE_CALL void sunrise_plan_loop(double start, double end) {
    program().settings.loop_start = std::uint64_t(start);
    program().settings.loop_end = std::uint64_t(end);
}

// The menu's answers (0: ask), the automatic choice, a tick limit (0: none), the card, the
// player's name and the sound device's.
SUNRISE_PAGE_CALL void sunrise_configure(int mode, int access, int palette, int auto_setup,
                                         int bank_only, int grayscale, double tick_limit,
                                         const char* card, const char* player, const char* device) {
    Program& p = program();
    p.settings.card = card;
    p.settings.player = player;
    p.settings.device = device;
    core::DemoSettings& s = p.demo_settings;
    if (auto_setup) s.video.user_setup = 0;
    if (bank_only) s.video.bank_only = 0xFF;
    if (grayscale) s.video.grayscale = 0xFF;
    if (mode > 0) s.answers.mode = mode;
    if (access > 0) s.answers.access = access;
    if (palette > 0) s.answers.palette = palette;
    if (tick_limit > 0) s.tick_limit = std::uint32_t(tick_limit);
}

SUNRISE_PAGE_CALL void sunrise_keep_scene_log() {
    program().recorder.keep_log = true;
}

SUNRISE_PAGE_CALL void sunrise_want_frame(double number) {
    program().recorder.wanted[std::uint32_t(number)];
}

// The start-up, up to the show's first frame (it waits for the menu's keys): -1 once the show
// can run, else the program's exit code.
SUNRISE_PAGE_CALL int sunrise_start() {
    Program& p = program();
    try {
        p.host.emplace(p.settings);
        p.demo.emplace(p.host->platform(), p.demo_settings);
        p.demo->prepare();
        p.pacing.emplace(p.demo->pacing);
        p.pacing->observe(p.recorder);
        p.demo->start();
        // What the scenes draw over as the start-up leaves it: a jump back starts from there.
        p.demo->keep_show_start();
        p.host->platform().console.flush();
        p.stage.emplace(show::stage_of(*p.demo));
        p.timeline = show::Timeline{};
        p.show_running = true;
        return -1;
    } catch (const platform::Exit& exit) {
        return exit_with(exit);
    }
}

// One frame of the show: 0 presented, 1 the scene ended (nothing presented), 2 Esc.
SUNRISE_PAGE_CALL int sunrise_frame() {
    Program& p = program();
    if (!p.show_running) return 2;
    switch (show::run_frame(*p.stage, p.timeline, *p.pacing)) {
        case show::FrameResult::kShown:
            return 0;
        case show::FrameResult::kSceneEnded:
            return 1;
        case show::FrameResult::kEsc:
            break;
    }
    return 2;
}

// Goes to a moment of the show, a tick (kind 0) or a scene's first frame (kind 1), exactly as a
// run from the start at one frame a tick stands there (show::seek, nothing shown on the way):
// the next frame is the target's. From the show's start again when `restart` (any jump once
// the show has run), else from where the start-up left it. 0: there; 1: the show ends before
// it (its last scene runs kLastSceneTicks); 2: Esc.
SUNRISE_PAGE_CALL int sunrise_seek(int kind, double value, int restart) {
    Program& p = program();
    if (!p.show_running) return 2;
    if (restart) {
        p.demo->restart_show([] { host::rewind_clock(); });
        p.timeline = show::Timeline{};
    }
    const show::SeekTarget target = kind == 1 ? show::SeekTarget::at_scene(int(value))
                                              : show::SeekTarget::at_tick(std::uint32_t(value));
    show::SeekLimits limits;
    limits.last_scene_ticks = kLastSceneTicks;
    p.host->set_showing(false);
    const show::SeekResult result = show::seek(*p.demo, *p.stage, p.timeline, target, limits);
    p.host->set_showing(true);
    p.last_tick = result.last_tick;
    // The frames it ran take their numbers, as in a run from the start.
    p.pacing->count_skipped(result.presented);
    if (result.last_scene_from) p.pacing->last_scene_began_at(*result.last_scene_from);
    switch (result.end) {
        case show::SeekEnd::kReached:
            return 0;
        case show::SeekEnd::kPastEnd:
        // The page sets neither a tick limit nor a give-up tick; were one set, the target
        // would be as out of reach.
        case show::SeekEnd::kTickLimit:
        case show::SeekEnd::kGaveUp:
            return 1;
        case show::SeekEnd::kEsc:
            break;
    }
    return 2;
}

// After a sunrise_seek that returned 1, for the line that says so: the show's last tick, and how
// many ticks its last scene runs.
SUNRISE_PAGE_CALL double sunrise_last_tick() {
    return double(program().last_tick);
}
SUNRISE_PAGE_CALL double sunrise_last_scene_ticks() {
    return kLastSceneTicks;
}

// The card's picture as it is now, for the page to show (after a step or a jump).
SUNRISE_PAGE_CALL void sunrise_show_now() {
    Program& p = program();
    if (p.host) p.host->show_now();
}

// The tick of the frame presented last, since the show began.
SUNRISE_PAGE_CALL double sunrise_shown_tick() {
    return double(program().recorder.shown.tick);
}

// The information overlay's lines for the frame presented last, joined by line ends; `fps` the
// frames the page showed in the last second, or below 0 while paused.
SUNRISE_PAGE_CALL const char* sunrise_overlay(int fps) {
    Program& p = program();
    show::Moment m = p.recorder.shown;
    if (p.host) {
        const platform::SongPosition song = p.host->music().position();
        m.order = song.order;
        m.row = song.row;
    }
    if (fps >= 0) m.frames_per_second = std::uint32_t(fps);
    p.overlay.clear();
    for (const std::string& line : show::moment_lines(m)) p.overlay += line + "\n";
    return p.overlay.c_str();
}

// The shut-down after Esc: the frame-rate line, text mode. Returns the exit code.
SUNRISE_PAGE_CALL int sunrise_finish() {
    Program& p = program();
    if (!p.demo) return 0;
    try {
        p.show_running = false;
        p.demo->shut_down();
        p.host->platform().console.flush();
    } catch (const platform::Exit& exit) {
        return exit_with(exit);
    }
    return 0;
}

SUNRISE_PAGE_CALL void sunrise_key(int scan, int character) {
    Program& p = program();
    if (p.host) p.host->push_key({std::uint8_t(scan), std::uint8_t(character)});
}

// The virtual clock, in timer counts.
SUNRISE_PAGE_CALL double sunrise_now() {
    return double(host::clock().now());
}

// Moves the clock on to `pit_time` (the ticks and syncs due by then happen), as real time
// moves while a slow frame is drawn.
SUNRISE_PAGE_CALL void sunrise_advance_to(double pit_time) {
    host::clock().wait_until(std::uint64_t(pit_time));
}

SUNRISE_PAGE_CALL double sunrise_music_start() {
    Program& p = program();
    return p.host ? double(p.host->music().start_time()) : 0.0;
}

SUNRISE_PAGE_CALL int sunrise_scene() {
    return program().timeline.scene;
}

SUNRISE_PAGE_CALL double sunrise_tick() {
    return double(core::tick_count_wide.load());
}

SUNRISE_PAGE_CALL double sunrise_presented_frames() {
    return double(program().recorder.presented_frames);
}

SUNRISE_PAGE_CALL void sunrise_set_showing(int showing) {
    Program& p = program();
    if (p.host) p.host->set_showing(showing != 0);
}

// The canvas picture: its serial (it changes with every retrace that read it), size and bytes.
SUNRISE_PAGE_CALL double sunrise_picture_serial() {
    Program& p = program();
    return p.host ? double(p.host->picture().serial) : 0.0;
}
SUNRISE_PAGE_CALL int sunrise_picture_width() {
    Program& p = program();
    return p.host ? p.host->picture().width : 0;
}
SUNRISE_PAGE_CALL int sunrise_picture_height() {
    Program& p = program();
    return p.host ? p.host->picture().height : 0;
}
SUNRISE_PAGE_CALL const std::uint8_t* sunrise_picture_rgba() {
    Program& p = program();
    return p.host ? p.host->picture().rgba.data() : nullptr;
}

// A frame asked for with sunrise_want_frame, once presented (blue, green, red, x): else null.
SUNRISE_PAGE_CALL const std::uint8_t* sunrise_wanted_frame(double number) {
    auto& wanted = program().recorder.wanted;
    auto it = wanted.find(std::uint32_t(number));
    return it == wanted.end() || it->second.empty() ? nullptr : it->second.data();
}

SUNRISE_PAGE_CALL const char* sunrise_scene_log() {
    return program().recorder.log.c_str();
}

}  // extern "C"

int main() {
    // The page drives everything through the functions above; the runtime stays alive.
    return 0;
}
