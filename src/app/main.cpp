// The program: reads the command line, sets up the host, runs the demo.
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "core/demo.h"
#include "core/frame.h"
#include "host/clock.h"
#include "host/console.h"
#include "host/data_folder.h"
#include "host/keyboard.h"
#include "host/options.h"
#include "host/pc.h"
#include "host/window.h"
#include "video/test_card.h"

namespace {

// During the show Ctrl-C and SIGTERM end it like Esc (frame-rate line, exit 0). Before the
// show there is nothing to shut down: the terminal is put back and the program ends at once.
// A second signal while the show is shutting down ends it at once too.
void on_quit_signal(int sig) {
    if (host::quit_acts_as_esc() && !host::quit_requested()) {
        host::request_quit();
        return;
    }
    host::terminal_restore();
    static const char newline = '\n';
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, &newline, 1);
    _exit(128 + sig);
}

// A crash, Ctrl-\ (quit) or a closed output pipe still gives the terminal back before the
// default action runs.
void on_crash_signal(int sig) {
    host::terminal_restore();
    signal(sig, SIG_DFL);
    raise(sig);
}

void on_continue(int);

// Ctrl-Z: the shell gets its terminal back as it was; key mode returns when the program does.
void on_stop(int) {
    const int saved_errno = errno;
    host::terminal_restore();
    signal(SIGCONT, on_continue);
    signal(SIGTSTP, SIG_DFL);
    raise(SIGTSTP);
    errno = saved_errno;
}

void on_continue(int) {
    const int saved_errno = errno;
    if (host::terminal_was_in_key_mode()) host::terminal_enter_key_mode();
    signal(SIGTSTP, on_stop);
    errno = saved_errno;
}

void install_signal_handlers() {
    signal(SIGTSTP, on_stop);
    struct sigaction quit {};
    quit.sa_handler = on_quit_signal;
    sigemptyset(&quit.sa_mask);
    sigaction(SIGINT, &quit, nullptr);
    sigaction(SIGTERM, &quit, nullptr);
    sigaction(SIGHUP, &quit, nullptr);
    for (int sig : {SIGQUIT, SIGPIPE}) signal(sig, on_crash_signal);
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers report crashes themselves; their handlers stay.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, on_crash_signal);
#endif
}

}  // namespace

int main(int argc, char** argv) {
    const std::vector<std::string> args(argv + 1, argv + argc);
    const host::ParseResult parsed = host::parse_options(args);
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.show_help) {
        std::fputs(host::usage_text().c_str(), stdout);
        return 0;
    }
    const host::Options& options = parsed.options;
    host::set_options(options);
    host::use_virtual_clock(options.headless);
    host::set_raw_console(options.raw_console);
    host::set_data_dir(options.data_dir);
    core::set_tick_limit(options.ticks);

    std::atexit([] {
        host::terminal_restore();
        host::console_flush();
    });
    install_signal_handlers();
    host::keyboard_init();

    // The virtual card's picture goes to a window unless the run is headless.
    if (!options.headless) {
        static host::Window window(
            host::WindowOptions{options.fullscreen, options.scale, options.no_aspect, "."});
        host::pc().attach_display(&window);
    }
    if (options.test_card) video::run_test_card();
    core::demo_main();
}
