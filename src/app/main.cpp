// The program: reads the command line, sets up the host, runs the start-up, the show and the
// shut-down, and returns the exit code.
#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <new>
#include <optional>
#include <string>
#include <vector>

#include "app/options.h"
#include "app/studio.h"
#include "base/escape.h"
#include "core/demo.h"
#include "core/files.h"
#include "core/frame.h"
#include "host/machine/clock.h"
#include "host/machine/console.h"
#include "host/machine/pause.h"
#include "host/native/host.h"
#include "host/native/keyboard.h"
#include "host/native/module_player.h"
#include "host/native/output_file.h"
#include "host/native/present_log.h"
#include "host/native/sequencer.h"
#include "record/capture.h"
#include "record/dump.h"
#include "record/frame_files.h"
#include "record/progress.h"
#include "show/benchmark.h"
#include "show/demo_show.h"
#include "show/scenes.h"

namespace {

// The console's output (stdout) could not be written; stderr is what is left to say so.
void report_console_error(int error) {
    std::fprintf(stderr, "sunrise: cannot write the console (%s)\n", std::strerror(error));
}

// The exit code of a run that only printed to stdout: 1 when that could not be written.
int stdout_written() {
    if (std::fflush(stdout) == 0 && !std::ferror(stdout)) return 0;
    report_console_error(errno);
    return 1;
}

// The ticks at which the module's sync commands come, about (for progress lines and for what
// a run can reach).
show::SyncTicks sync_ticks(const host::TickSequencer::SyncTimes& times) {
    show::SyncTicks ticks;
    for (double s : times.seconds) ticks.ticks.push_back(app::ticks_of_seconds(std::max(0.0, s)));
    if (times.known_until) ticks.until = app::ticks_of_seconds(*times.known_until);
    return ticks;
}

// How long past its estimated start a scene may keep a run waiting before the run gives it up:
// ten seconds, where the estimate is good to the sun's growth (16 ticks) and a tick a scene.
constexpr std::uint32_t kLateStart = 700;

// Frames from tick `from` to the end the run is told of, when it is known.
std::optional<std::uint64_t> frames_to_end(std::uint64_t from,
                                           std::optional<std::uint64_t> end_tick) {
    if (!end_tick) return std::nullopt;
    return *end_tick > from ? *end_tick - from : 0;
}

// A module whose sync commands never bring the show to a scene would keep a fast-forward, or a
// run waiting for the last scene, going for ever; a --ticks that ends the show before the scene
// it starts at would show nothing of it: one line instead, before the show.
void refuse_scenes_out_of_reach(const app::Options& options, bool ends_in_last_scene,
                                const show::SyncTicks& syncs, std::uint32_t commands) {
    auto never = [&](int scene) {
        return "sunrise: the module's " + std::to_string(commands) +
               " sync commands never reach scene " + std::to_string(scene);
    };
    if (options.start_scene > show::kFirstScene) {
        const auto start = show::estimated_start_tick(options.start_scene, syncs);
        if (!start) throw platform::Exit{1, never(options.start_scene)};
        // Refused only where it is sure to end the show first: before the earliest the scene
        // can begin (a later limit that still comes first ends the fast-forward with its line).
        const auto earliest =
            show::estimated_start_tick(options.start_scene, syncs, show::kShortestSunGrowthTicks);
        if (options.ticks && *options.ticks <= earliest.value_or(*start))
            throw platform::Exit{2, "sunrise: --ticks " + std::to_string(*options.ticks) +
                                        " is not past the start of scene " +
                                        std::to_string(options.start_scene) + " (about tick " +
                                        std::to_string(*start) + ")"};
    }
    if (ends_in_last_scene && !options.ticks &&
        !show::estimated_start_tick(show::kLastScene, syncs))
        throw platform::Exit{1, never(show::kLastScene) + "; --ticks N ends the run"};
}

// The line that ends a run whose show did not reach `scene` after all (with the capture's file,
// which is not written).
[[noreturn]] void not_reached(const app::Options& options, const std::string& why) {
    std::string line = "sunrise: " + why;
    if (!options.record_file.empty())
        line += "; nothing written to " + base::escaped(options.record_file);
    throw platform::Exit{1, line};
}

// What a progress line says the run is doing.
std::string work_label(const app::Options& options) {
    if (!options.record_file.empty()) return "recording " + options.record_file;
    if (options.benchmark) return "benchmark";
    return "writing frames to " + options.frames_dir;
}

// --dump-assets: the prepared buffers go to files and the program ends before the music.
int dump_assets(const std::string& dir, core::Demo& demo, host::Host& host,
                platform::Console& console) {
    const std::string error =
        record::write_dump(dir, core::dump_items(demo.buffers, demo.assets), host.inputs());
    if (!error.empty())
        platform::fatal_exit(console, "    \xFE Dump failed: " + base::escaped(error) + "\r\n");
    console.print_text("    \xFE Assets written to " + base::escaped(dir) + "\r\n");
    return 0;
}

// Each frame the show presents goes to the window as it stands in the card.
class WindowFrames final : public show::FrameObserver {
  public:
    explicit WindowFrames(host::Host& host) : host_(host) {}
    void presented(std::uint32_t number, const show::PresentedFrame& frame) override {
        host_.frame_presented(number, frame.tick);
    }

  private:
    host::Host& host_;
};

// What a run keeps of its frames. Each output is made before the start-up goes on, so one that
// cannot be written (or an encoder that cannot start) stops the run before the show; the files
// are the host's outputs, checked once the module is read and kept only if the run succeeds.
struct FrameOutputs {
    FrameOutputs(const app::Options& options, host::Host& host, show::DemoPacing& pacing)
        : host_(host) {
        // The window first: it takes its copy of each frame before slower observers run.
        if (host.has_window()) pacing.observe(window.emplace(host));
        if (!options.present_log.empty())
            host.log_presentation(
                &present_log.emplace(options.present_log, host.inputs(), host.outputs()));
        if (!options.frames_dir.empty())
            pacing.observe(frames.emplace(options.frames_dir, options.frames_every, host.inputs()));
        if (!options.scene_log.empty())
            pacing.observe(scene_log.emplace(options.scene_log, host.platform().music,
                                             host.inputs(), host.outputs()));
        if (!options.record_file.empty()) {
            record::CaptureSettings c;
            c.path = options.record_file;
            c.scale = options.record_scale.value_or(0);
            c.square_pixels = options.no_aspect;
            c.fps = options.record_fps.value_or(70);
            pacing.observe(
                capture.emplace(c, host.pc(), host.music_player(), host.inputs(), host.outputs()));
        }
    }
    ~FrameOutputs() { host_.log_presentation(nullptr); }
    // The present log, once the window has shown its last picture.
    void finish_present_log() {
        host_.log_presentation(nullptr);
        if (present_log) present_log->finish();
    }
    host::Host& host_;
    std::optional<WindowFrames> window;
    std::optional<record::FrameDump> frames;
    std::optional<record::SceneLog> scene_log;
    std::optional<host::PresentLog> present_log;
    std::optional<record::Capture> capture;
};

// Where --scene or --tick starts the show, if anywhere but its start.
std::optional<show::SeekTarget> start_target(const app::Options& options) {
    if (options.start_tick.value_or(0) > 0) return show::SeekTarget::at_tick(*options.start_tick);
    if (options.start_scene > show::kFirstScene)
        return show::SeekTarget::at_scene(options.start_scene);
    return std::nullopt;
}

// The show runs unseen from its start to that moment, then on real time (or on in virtual time
// when the run is headless). The frames it ran take their numbers, as in a run from the start.
// A scene that has not begun long after it was due is given up.
show::SeekResult go_to(const show::SeekTarget& target, show::SeekLimits limits,
                       const show::SyncTicks& syncs, host::Host& host, core::Demo& demo,
                       show::Stage& stage, show::Timeline& timeline, show::DemoPacing& pacing,
                       record::Progress& progress) {
    if (target.kind == show::SeekTarget::Kind::kScene) {
        const auto due = show::estimated_start_tick(target.scene, syncs);
        progress.begin("fast-forward to scene " + std::to_string(target.scene), due);
        if (due) limits.give_up_at = *due + kLateStart;
    } else {
        progress.begin("fast-forward to tick " + std::to_string(target.tick), target.tick);
    }
    host.set_fast_forward(true);
    const show::SeekResult result = show::seek(demo, stage, timeline, target, limits, &progress);
    host.set_fast_forward(false);
    progress.clear();
    pacing.count_skipped(result.presented);
    if (result.last_scene_from) pacing.last_scene_began_at(*result.last_scene_from);
    host.switch_to_real_time();
    return result;
}

// The line for a --tick past the show's end.
std::string never_reached(std::uint32_t tick, std::uint32_t last_tick, double outro_seconds) {
    char line[160];
    std::snprintf(line, sizeof line,
                  "sunrise: the show ends at tick %u, %g s into its last scene: it never reaches "
                  "--tick %u",
                  unsigned(last_tick), outro_seconds, unsigned(tick));
    return line;
}

// After a run on virtual time the frame-rate line says 70, one frame a tick, however fast the
// frames were really drawn: one more line says that, so the two do not seem to disagree.
std::string virtual_time_note(const show::BenchmarkReport& report) {
    const double seconds = std::chrono::duration<double>(report.wall).count();
    if (report.frames == 0 || seconds <= 0) return {};
    char line[200];
    std::snprintf(line, sizeof line,
                  "sunrise: %u frame%s drawn in %.2f s (%.0f a second); the FPS line counts the "
                  "show's own time, one frame a tick",
                  unsigned(report.frames), report.frames == 1 ? "" : "s", seconds,
                  report.frames / seconds);
    return line;
}

// The show's run; `note` is a line for stderr once the console is done.
int run(const app::Options& options, host::Host& host, std::string& note) {
    platform::Platform& platform = host.platform();
    const core::DemoSettings settings = app::demo_settings(options);
    if (options.test_card) {
        // Pause holds the test card too, in real time (virtual time waits for no one).
        const bool real_time = !app::host_settings(options).headless;
        core::run_test_card(platform, settings, [&] {
            if (!host::pause_requested()) return true;
            if (!real_time) {
                host::cancel_pause();
                return true;
            }
            host::pause_clock(true);
            const bool go_on = app::while_paused(host);
            host::cancel_pause();
            host::pause_clock(false);
            return go_on;
        });
        return 0;
    }
    core::Demo demo(platform, settings);
    demo.prepare();
    if (!options.dump_assets_dir.empty())
        return dump_assets(options.dump_assets_dir, demo, host, platform.console);

    // The last scene of a capture or a benchmark runs this long; the show runs until Esc. A
    // moment to start at lies before the end of that time (20 seconds when the run has none).
    const double outro_seconds = options.outro_seconds.value_or(app::kDefaultOutroSeconds);
    std::optional<std::uint32_t> outro_ticks;
    if (!options.record_file.empty() || options.benchmark)
        outro_ticks = app::ticks_of_seconds(outro_seconds);
    show::SeekLimits limits;
    limits.last_scene_ticks = app::ticks_of_seconds(outro_seconds);
    limits.tick_limit = options.ticks;
    show::DemoPacing pacing(demo.pacing);
    FrameOutputs outputs(options, host, pacing);
    record::Progress progress;
    if (outro_ticks) {
        pacing.end_in_last_scene_after(*outro_ticks);
        progress.end_in_last_scene_after(*outro_ticks);
    }

    demo.start();
    const show::SyncTicks syncs = sync_ticks(host.music_player().sync_times());
    refuse_scenes_out_of_reach(options, outro_ticks.has_value(), syncs,
                               platform.music.sync_commands());
    // A run that waits for the last scene, with no tick limit of its own, does not wait for ever.
    const auto last_scene = show::estimated_start_tick(show::kLastScene, syncs);
    if (outro_ticks && !options.ticks && last_scene)
        pacing.give_up_unless_in_last_scene_by(*last_scene + kLateStart);
    show::Stage stage = show::stage_of(demo);
    show::Timeline timeline;
    // Real-time play takes the keys that step and jump through the show.
    std::optional<app::Studio> studio;
    if (!app::host_settings(options).headless) {
        demo.keep_show_start();
        studio.emplace(host, demo, stage, timeline, pacing);
    }
    bool reached = true;
    std::string never;  // a --tick past the show's end: nothing of it is shown
    std::optional<std::uint32_t> last_scene_from;
    if (const std::optional<show::SeekTarget> target = start_target(options)) {
        const show::SeekResult seek =
            go_to(*target, limits, syncs, host, demo, stage, timeline, pacing, progress);
        reached = seek.end == show::SeekEnd::kReached;
        if (seek.end == show::SeekEnd::kPastEnd)
            never = never_reached(target->tick, seek.last_tick, outro_seconds);
        const std::string what = target->kind == show::SeekTarget::Kind::kScene
                                     ? "scene " + std::to_string(target->scene)
                                     : "tick " + std::to_string(target->tick);
        if (seek.end == show::SeekEnd::kTickLimit)
            not_reached(options,
                        "the show reached --ticks " + std::to_string(*options.ticks) + " before " +
                            what +
                            (target->kind == show::SeekTarget::Kind::kScene ? " began" : ""));
        if (seek.end == show::SeekEnd::kGaveUp)
            not_reached(options, "the show has not reached " + what + " by tick " +
                                     std::to_string(core::tick_count_wide.load()) +
                                     ", ten seconds after it was due");
        last_scene_from = seek.last_scene_from;
    }

    show::BenchmarkReport report;
    if (reached) {
        if (outputs.capture || outputs.frames || options.benchmark) {
            // Long work shows its progress, up to the tick limit or the last scene's outro.
            std::optional<std::uint64_t> end = options.ticks;
            if (outro_ticks) {
                const auto last = last_scene_from ? last_scene_from : last_scene;
                if (last)
                    end = std::min<std::uint64_t>(end.value_or(UINT64_MAX), *last + *outro_ticks);
            }
            progress.begin(work_label(options), frames_to_end(core::tick_count_wide.load(), end));
            if (last_scene_from) progress.last_scene_began();
            pacing.observe(progress);
        }
        if (options.benchmark) {
            pacing.time_drawing(&report.scenes);
            demo.pacing.time_presentation(&report.convert);
        }
        const std::uint32_t numbered = pacing.frames_numbered();
        const auto started = std::chrono::steady_clock::now();
        if (studio)
            while (show::run_frame(stage, timeline, pacing) != show::FrameResult::kEsc &&
                   studio->between_frames()) {
            }
        else
            show::run_show(stage, timeline, pacing);
        report.wall = std::chrono::steady_clock::now() - started;
        report.frames = pacing.frames_numbered() - numbered;
        progress.clear();
    }
    if (pacing.gave_up())
        not_reached(options, "the show has not reached scene " + std::to_string(show::kLastScene) +
                                 " by tick " + std::to_string(core::tick_count_wide.load()) +
                                 ", ten seconds after it was due");
    if (outputs.capture && (host::quit_requested() || !never.empty())) {
        // Ctrl-C or SIGTERM: the capture is not the show's end, so nothing is kept.
        outputs.capture->abandon();
        demo.shut_down();
        throw platform::Exit{1, (never.empty() ? "sunrise: capture interrupted" : never) +
                                    "; nothing written to " + options.record_file};
    }
    demo.pacing.time_presentation(nullptr);
    report.display = show::display_format(demo.video.state);
    demo.shut_down();
    if (!never.empty()) throw platform::Exit{1, never};
    if (outputs.scene_log) outputs.scene_log->finish();
    outputs.finish_present_log();
    if (outputs.capture) {
        // The encoder's last frames and, for MP4, the index moved to the front.
        progress.say("finishing " + options.record_file);
        outputs.capture->finish();
        progress.clear();
    }
    // The run has succeeded: every file it was asked for takes its name now, together.
    if (const std::string why = host.outputs().commit(); !why.empty())
        platform::fatal_exit(platform.console, "    \xFE " + why + "\r\n");
    if (options.benchmark) platform.console.print_text("\r\n" + show::benchmark_table(report));
    if (app::host_settings(options).headless) note = virtual_time_note(report);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const app::ParseResult parsed = app::parse_options(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.show_help) {
        std::fputs(app::usage_text().c_str(), stdout);
        return stdout_written();
    }
    if (parsed.show_version) {
        std::printf("%s\n", app::version_line().c_str());
        return stdout_written();
    }
    if (parsed.list_scenes) {
        for (int n = show::kFirstScene; n <= show::kLastScene; ++n)
            std::printf("%2d  %s\n", n, show::scene(n).name);
        return stdout_written();
    }
    int code = 0;
    std::string message, note;
    try {
        host::Host host(app::host_settings(parsed.options));
        code = run(parsed.options, host, note);
    } catch (const platform::Exit& exit) {
        code = exit.code;
        message = exit.message;
    } catch (const std::bad_alloc&) {
        // Wherever memory runs out, the program ends as the start-up does when a buffer cannot
        // be had (the console works after the host is gone).
        host::console_write(core::kAllocateMemoryError);
        host::console_flush();
        code = 1;
    }
    // After the host has given the terminal back and flushed the console.
    if (!message.empty()) std::fprintf(stderr, "%s\n", message.c_str());
    if (code == 0 && !note.empty()) std::fprintf(stderr, "%s\n", note.c_str());
    // Lines that never reached the console make a run that seemed to succeed a failed one;
    // a failure that has its own exit code keeps it.
    if (const int error = host::console_write_error(); error != 0) {
        report_console_error(error);
        if (code == 0) code = 1;
    }
    return code;
}
