// Signals: Ctrl-C and SIGTERM end the show like Esc; every other way out gives the terminal back.
#include "host/native/signals.h"

#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <vector>

#include "host/machine/console.h"
#include "host/native/debris.h"
#include "host/native/keyboard.h"

namespace host {

namespace {

// During the show Ctrl-C and SIGTERM end it like Esc (frame-rate line, exit 0). Before the
// show there is nothing to shut down: the terminal is put back, what is half-written removed
// and the program ends at once. A second signal while the show is shutting down ends it at
// once too.
void on_quit_signal(int sig) {
    if (host::quit_acts_as_esc() && !host::quit_requested()) {
        host::request_quit();
        return;
    }
    host::terminal_restore();
    clean_up_debris();
    static const char newline = '\n';
    [[maybe_unused]] const ssize_t n = write(STDOUT_FILENO, &newline, 1);
    _exit(128 + sig);
}

// A crash, Ctrl-\ (quit), a closed output pipe or any other signal whose default action ends
// the program still gives the terminal back, and leaves no temporary file and no encoder,
// before that action runs.
void on_crash_signal(int sig) {
    host::terminal_restore();
    clean_up_debris();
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

}  // namespace

void install_signal_handlers() {
    signal(SIGTSTP, on_stop);
    struct sigaction quit {};
    quit.sa_handler = on_quit_signal;
    sigemptyset(&quit.sa_mask);
    sigaction(SIGINT, &quit, nullptr);
    sigaction(SIGTERM, &quit, nullptr);
    sigaction(SIGHUP, &quit, nullptr);
    for (int sig : {SIGQUIT, SIGPIPE}) signal(sig, on_crash_signal);
    // The other signals that end a program by default: limits (CPU time, file size), timers,
    // the user's own signals and the real-time ones. One that is already handled or ignored
    // when the host starts (a profiler's SIGPROF, a parent's choice) is left as it is.
    std::vector<int> ending = {SIGUSR1, SIGUSR2, SIGALRM, SIGVTALRM, SIGPROF, SIGXCPU,
                               SIGXFSZ, SIGIO,   SIGPWR,  SIGSYS,    SIGTRAP, SIGSTKFLT};
    for (int sig = SIGRTMIN; sig <= SIGRTMAX; ++sig) ending.push_back(sig);
    for (int sig : ending) {
        struct sigaction now {};
        if (sigaction(sig, nullptr, &now) == 0 && now.sa_handler == SIG_DFL)
            signal(sig, on_crash_signal);
    }
#if !defined(__SANITIZE_ADDRESS__)
    // The sanitizers report crashes themselves; their handlers stay.
    for (int sig : {SIGSEGV, SIGBUS, SIGFPE, SIGILL, SIGABRT}) signal(sig, on_crash_signal);
#endif
}

}  // namespace host
