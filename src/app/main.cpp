// The program: reads the command line, sets up the host, runs the start-up, the show and the
// shut-down, and returns the exit code.
#include <cerrno>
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
#include "host/console.h"
#include "host/dump.h"
#include "host/frame_files.h"
#include "host/host.h"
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

int run(const app::Options& options, platform::Platform& platform) {
    const core::DemoSettings settings = app::demo_settings(options);
    if (options.test_card) {
        core::run_test_card(platform, settings);
        return 0;
    }
    core::Demo demo(platform, settings);
    demo.prepare();
    if (!options.dump_assets_dir.empty()) {
        // The prepared buffers go to files and the program ends before the music.
        const std::string& dir = options.dump_assets_dir;
        const std::string error =
            host::write_dump(dir, core::dump_items(demo.buffers, demo.assets));
        if (!error.empty())
            platform::fatal_exit(platform.console,
                                 "    \xFE Dump failed: " + base::escaped(error) + "\r\n");
        platform.console.print_text("    \xFE Assets written to " + base::escaped(dir) + "\r\n");
        return 0;
    }
    // What the run keeps of its frames; an output that cannot be written stops it before the
    // start-up goes on.
    std::optional<host::FrameDump> frames;
    std::optional<host::SceneLog> scene_log;
    show::DemoPacing pacing(demo.pacing);
    if (!options.frames_dir.empty())
        pacing.observe(frames.emplace(options.frames_dir, options.frames_every));
    if (!options.scene_log.empty())
        pacing.observe(scene_log.emplace(options.scene_log, platform.music));
    demo.start();
    show::run_show(demo, pacing);
    demo.shut_down();
    if (scene_log) scene_log->finish();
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
        code = run(parsed.options, host.platform());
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
