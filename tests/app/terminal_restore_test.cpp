// The program on a real terminal: whichever way it ends, the terminal is given back as it was.
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct Ending {
    const char* what;
    std::vector<std::string> args;
    const char* wait_for;  // console text to wait for before acting ("" to act at once)
    const char* keys;      // typed on the terminal then (nullptr: none)
    int signal_sent;       // sent to the program then (0: none)
    bool output_closed;    // the program's output goes to a pipe nobody reads
    int exit_code;         // -1: killed by the signal below
    int killed_by;
};

struct Outcome {
    std::string out;
    int status = -1;
    tcflag_t lflag = 0;
};

// Reads the terminal's output until `text` shows up, the program ends or a few seconds pass.
void read_until(int master, std::string& out, const std::string& text) {
    const auto give_up = std::chrono::steady_clock::now() + std::chrono::seconds(20);
    while (text.empty() || out.find(text) == std::string::npos) {
        if (std::chrono::steady_clock::now() > give_up) return;
        pollfd p{master, POLLIN, 0};
        if (poll(&p, 1, 100) <= 0) continue;
        char buffer[512];
        const ssize_t n = read(master, buffer, sizeof buffer);
        if (n <= 0) return;
        out.append(buffer, std::size_t(n));
    }
}

Outcome run_on_terminal(const Ending& e) {
    Outcome o;
    int out_pipe[2] = {-1, -1};
    if (e.output_closed && pipe(out_pipe) != 0) return o;
    int master = -1;
    const pid_t pid = forkpty(&master, nullptr, nullptr, nullptr);
    if (pid < 0) return o;
    if (pid == 0) {
        // The signals that dump core by default leave no core file behind.
        const rlimit no_core{0, 0};
        setrlimit(RLIMIT_CORE, &no_core);
        if (e.output_closed) {
            dup2(out_pipe[1], STDOUT_FILENO);
            close(out_pipe[0]);
            close(out_pipe[1]);
        }
        std::vector<std::string> args = {std::string(SUNRISE_BINARY_DIR) + "/sunrise", "--headless",
                                         "--data", SUNRISE_DATA_DIR};
        args.insert(args.end(), e.args.begin(), e.args.end());
        std::vector<char*> argv;
        for (std::string& a : args) argv.push_back(a.data());
        argv.push_back(nullptr);
        execv(argv[0], argv.data());
        _exit(127);
    }
    if (e.output_closed) {
        close(out_pipe[0]);
        close(out_pipe[1]);
    }
    read_until(master, o.out, e.wait_for);
    if (e.keys) {
        [[maybe_unused]] const ssize_t n =
            write(master, e.keys, std::char_traits<char>::length(e.keys));
    }
    if (e.signal_sent) kill(pid, e.signal_sent);
    read_until(master, o.out, "");
    waitpid(pid, &o.status, 0);
    // Master and slave share one set of terminal modes.
    termios t{};
    if (tcgetattr(master, &t) == 0) o.lflag = t.c_lflag;
    close(master);
    return o;
}

TEST(TerminalRestore, EveryWayOutGivesTheTerminalBack) {
    const Ending endings[] = {
        {"the show ends after its ticks", {"--auto", "--ticks", "10"}, "", nullptr, 0, false, 0, 0},
        {"Esc during the show", {"--auto"}, "Using mode: ", "\x1b", 0, false, 0, 0},
        {"a start-up failure", {"--card", "novesa"}, "", nullptr, 0, false, 1, 0},
        {"Ctrl-C in the mode menu", {}, "Select mode: ", "\x03", 0, false, 130, 0},
        {"SIGTERM in the mode menu", {}, "Select mode: ", nullptr, SIGTERM, false, 143, 0},
        {"Ctrl-\\ in the mode menu", {}, "Select mode: ", "\x1c", 0, false, -1, SIGQUIT},
        {"output into a closed pipe", {"--auto"}, "", nullptr, 0, true, -1, SIGPIPE},
        {"SIGUSR1 during the show",
         {"--auto"},
         "Using mode: ",
         nullptr,
         SIGUSR1,
         false,
         -1,
         SIGUSR1},
    };
    for (const Ending& e : endings) {
        SCOPED_TRACE(e.what);
        const Outcome o = run_on_terminal(e);
        if (e.exit_code >= 0) {
            ASSERT_TRUE(WIFEXITED(o.status)) << o.out;
            EXPECT_EQ(WEXITSTATUS(o.status), e.exit_code) << o.out;
        } else {
            ASSERT_TRUE(WIFSIGNALED(o.status)) << o.out;
            EXPECT_EQ(WTERMSIG(o.status), e.killed_by) << o.out;
        }
        EXPECT_TRUE(o.lflag & ECHO) << "echo left off";
        EXPECT_TRUE(o.lflag & ICANON) << "line mode left off";
    }
}

TEST(TerminalRestore, EverySignalThatEndsTheProgramGivesTheTerminalBack) {
    // Limits, timers, the user's own signals, the real-time ones: each ends the program as its
    // default action does, with the terminal as it was.
    const int signals[] = {SIGXCPU,   SIGXFSZ,   SIGUSR1,  SIGUSR2,      SIGALRM,
                           SIGVTALRM, SIGPROF,   SIGIO,    SIGPWR,       SIGSYS,
                           SIGTRAP,   SIGSTKFLT, SIGRTMIN, SIGRTMIN + 1, SIGRTMAX};
    for (const int sig : signals) {
        SCOPED_TRACE(strsignal(sig));
        const Outcome o = run_on_terminal({"", {}, "Select mode: ", nullptr, sig, false, -1, sig});
        ASSERT_TRUE(WIFSIGNALED(o.status)) << o.out;
        EXPECT_EQ(WTERMSIG(o.status), sig) << o.out;
        EXPECT_TRUE(o.lflag & ECHO) << "echo left off";
        EXPECT_TRUE(o.lflag & ICANON) << "line mode left off";
    }
}

}  // namespace
