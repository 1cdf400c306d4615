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
#include "base/escape.h"
#include "core/demo.h"
#include "core/files.h"
#include "core/frame.h"
#include "host/audio.h"
#include "host/capture.h"
#include "host/console.h"
#include "host/dump.h"
#include "host/frame_files.h"
#include "host/host.h"
#include "host/keyboard.h"
#include "host/present_log.h"
#include "host/progress.h"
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

// The ticks at which the module's sync commands come, about (for progress lines).
std::vector<std::uint32_t> sync_ticks(const std::vector<double>& seconds) {
    std::vector<std::uint32_t> ticks;
    for (double s : seconds) ticks.push_back(app::ticks_of_seconds(std::max(0.0, s)));
    return ticks;
}

// Frames from tick `from` to the end the run is told of, when it is known.
std::optional<std::uint64_t> frames_to_end(std::uint64_t from,
                                           std::optional<std::uint64_t> end_tick) {
    if (!end_tick) return std::nullopt;
    return *end_tick > from ? *end_tick - from : 0;
}

// A module with too few sync commands would keep a fast-forward, or a run waiting for the last
// scene, going for ever: one line instead.
void refuse_scenes_out_of_reach(const app::Options& options, bool ends_in_last_scene,
                                const std::vector<std::uint32_t>& syncs) {
    auto never = [&](int scene) {
        return "sunrise: the module's " + std::to_string(syncs.size()) +
               " sync commands never reach scene " + std::to_string(scene);
    };
    if (options.start_scene > show::kFirstScene &&
        !show::estimated_start_tick(options.start_scene, syncs))
        throw platform::Exit{1, never(options.start_scene)};
    if (ends_in_last_scene && !options.ticks &&
        !show::estimated_start_tick(show::kLastScene, syncs))
        throw platform::Exit{1, never(show::kLastScene) + "; --ticks N ends the run"};
}

// What a progress line says the run is doing.
std::string work_label(const app::Options& options) {
    if (!options.record_file.empty()) return "recording " + options.record_file;
    if (options.benchmark) return "benchmark";
    return "writing frames to " + options.frames_dir;
}

// --dump-assets: the prepared buffers go to files and the program ends before the music.
int dump_assets(const std::string& dir, core::Demo& demo, platform::Console& console) {
    const std::string error = host::write_dump(dir, core::dump_items(demo.buffers, demo.assets));
    if (!error.empty())
        platform::fatal_exit(console, "    \xFE Dump failed: " + base::escaped(error) + "\r\n");
    console.print_text("    \xFE Assets written to " + base::escaped(dir) + "\r\n");
    return 0;
}

// What a run keeps of its frames. Each output is made before the start-up goes on, so one that
// cannot be written (or an encoder that cannot start) stops the run before the show.
struct FrameOutputs {
    FrameOutputs(const app::Options& options, host::Host& host, show::DemoPacing& pacing)
        : host_(host) {
        // The window first: it takes its copy of each frame before slower observers run.
        if (show::FrameObserver* window = host.window_frames()) pacing.observe(*window);
        if (!options.present_log.empty())
            host.log_presentation(&present_log.emplace(options.present_log));
        if (!options.frames_dir.empty())
            pacing.observe(frames.emplace(options.frames_dir, options.frames_every));
        if (!options.scene_log.empty())
            pacing.observe(scene_log.emplace(options.scene_log, host.platform().music));
        if (!options.record_file.empty()) {
            host::CaptureSettings c;
            c.path = options.record_file;
            c.scale = options.record_scale.value_or(0);
            c.square_pixels = options.no_aspect;
            c.fps = options.record_fps.value_or(70);
            pacing.observe(capture.emplace(c, host.pc(), host.music_player()));
        }
    }
    ~FrameOutputs() { host_.log_presentation(nullptr); }
    // The present log, once the window has shown its last picture.
    void finish_present_log() {
        host_.log_presentation(nullptr);
        if (present_log) present_log->finish();
    }
    host::Host& host_;
    std::optional<host::FrameDump> frames;
    std::optional<host::SceneLog> scene_log;
    std::optional<host::PresentLog> present_log;
    std::optional<host::Capture> capture;
};

// --scene N: the show runs unseen from its start to the scene's first frame, then on real time
// (or on in virtual time when the run is headless). False when Esc came first.
bool go_to_scene(int scene, const std::vector<std::uint32_t>& syncs, host::Host& host,
                 core::Demo& demo, show::Stage& stage, show::Timeline& timeline,
                 show::DemoPacing& pacing, host::Progress& progress) {
    progress.begin("fast-forward to scene " + std::to_string(scene),
                   show::estimated_start_tick(scene, syncs));
    host.set_fast_forward(true);
    const bool reached = show::fast_forward(demo, stage, timeline, pacing, scene, &progress);
    host.set_fast_forward(false);
    progress.clear();
    host.switch_to_real_time();
    return reached;
}

int run(const app::Options& options, host::Host& host) {
    platform::Platform& platform = host.platform();
    const core::DemoSettings settings = app::demo_settings(options);
    if (options.test_card) {
        core::run_test_card(platform, settings);
        return 0;
    }
    core::Demo demo(platform, settings);
    demo.prepare();
    if (!options.dump_assets_dir.empty())
        return dump_assets(options.dump_assets_dir, demo, platform.console);

    // The last scene of a capture or a benchmark runs this long; the show runs until Esc.
    std::optional<std::uint32_t> outro_ticks;
    if (!options.record_file.empty() || options.benchmark)
        outro_ticks =
            app::ticks_of_seconds(options.outro_seconds.value_or(app::kDefaultOutroSeconds));
    show::DemoPacing pacing(demo.pacing);
    FrameOutputs outputs(options, host, pacing);
    host::Progress progress;
    if (outro_ticks) {
        pacing.end_in_last_scene_after(*outro_ticks);
        progress.end_in_last_scene_after(*outro_ticks);
    }

    demo.start();
    const std::vector<std::uint32_t> syncs = sync_ticks(host.music_player().sync_seconds());
    refuse_scenes_out_of_reach(options, outro_ticks.has_value(), syncs);
    show::Stage stage = show::stage_of(demo);
    show::Timeline timeline;
    const bool reached =
        options.start_scene <= show::kFirstScene ||
        go_to_scene(options.start_scene, syncs, host, demo, stage, timeline, pacing, progress);

    show::BenchmarkReport report;
    if (reached) {
        if (outputs.capture || outputs.frames || options.benchmark) {
            // Long work shows its progress, up to the tick limit or the last scene's outro.
            std::optional<std::uint64_t> end = options.ticks;
            if (outro_ticks)
                if (const auto last = show::estimated_start_tick(show::kLastScene, syncs))
                    end = std::min<std::uint64_t>(end.value_or(UINT64_MAX), *last + *outro_ticks);
            progress.begin(work_label(options), frames_to_end(core::tick_count_wide.load(), end));
            pacing.observe(progress);
        }
        if (options.benchmark) {
            pacing.time_drawing(&report.scenes);
            demo.pacing.time_presentation(&report.convert);
        }
        const std::uint32_t numbered = pacing.frames_numbered();
        const auto started = std::chrono::steady_clock::now();
        show::run_show(stage, timeline, pacing);
        report.wall = std::chrono::steady_clock::now() - started;
        report.frames = pacing.frames_numbered() - numbered;
        progress.clear();
    }
    if (outputs.capture && host::quit_requested()) {
        // Ctrl-C or SIGTERM: the capture is not the show's end, so nothing is kept.
        outputs.capture->abandon();
        demo.shut_down();
        throw platform::Exit{
            1, "sunrise: capture interrupted; nothing written to " + options.record_file};
    }
    demo.pacing.time_presentation(nullptr);
    report.display = show::display_format(demo.video.state);
    demo.shut_down();
    if (outputs.scene_log) outputs.scene_log->finish();
    outputs.finish_present_log();
    if (outputs.capture) {
        // The encoder's last frames and, for MP4, the index moved to the front.
        progress.say("finishing " + options.record_file);
        outputs.capture->finish();
        progress.clear();
    }
    if (options.benchmark) platform.console.print_text("\r\n" + show::benchmark_table(report));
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
    if (parsed.list_scenes) {
        for (int n = show::kFirstScene; n <= show::kLastScene; ++n)
            std::printf("%2d  %s\n", n, show::scene(n).name);
        return stdout_written();
    }
    int code = 0;
    std::string message;
    try {
        host::Host host(app::host_settings(parsed.options));
        code = run(parsed.options, host);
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
    // Lines that never reached the console make a run that seemed to succeed a failed one;
    // a failure that has its own exit code keeps it.
    if (const int error = host::console_write_error(); error != 0) {
        report_console_error(error);
        if (code == 0) code = 1;
    }
    return code;
}
