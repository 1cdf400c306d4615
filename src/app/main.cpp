// The program: reads the command line, sets up the host, runs the start-up, the show and the
// shut-down, and returns the exit code.
#include <cstdio>
#include <new>
#include <string>
#include <vector>

#include "app/options.h"
#include "base/escape.h"
#include "core/demo.h"
#include "core/files.h"
#include "host/console.h"
#include "host/dump.h"
#include "host/host.h"

namespace {

// The show until the scene timeline takes its place: empty frames until Esc.
void run_show(core::Demo& demo) {
    while (!demo.pacing.end_frame(core::FrameOrder::kRetraceFirst)) {
    }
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
    demo.start();
    run_show(demo);
    demo.shut_down();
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
        return 0;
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
    return code;
}
