// Test helpers: the built program run as a user would (console and exit code), files, folders.
#pragma once

#include <signal.h>
#include <stdlib.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

struct RunResult {
    int exit_code = -1;
    std::string out;
    std::string err;
    bool timed_out = false;  // ended for taking longer than it was given
};

// How many times slower than a release build this build runs the program: the sanitizers' checks
// make it several times slower, and a run's time limit grows with it.
#ifndef SUNRISE_TEST_SLOWDOWN
#define SUNRISE_TEST_SLOWDOWN 1
#endif
inline constexpr int kSlowdown = SUNRISE_TEST_SLOWDOWN;

inline std::string slurp(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream s;
    s << in.rdbuf();
    return s.str();
}

inline std::vector<std::uint8_t> read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return {std::istreambuf_iterator<char>(in), {}};
}

inline bool ends_with(const std::string& text, const std::string& end) {
    return text.size() >= end.size() &&
           text.compare(text.size() - end.size(), end.size(), end) == 0;
}

// A fresh temporary folder of its own, so test runs of several build trees never share files;
// an empty path when none can be made.
inline std::filesystem::path make_temp_dir(const char* stem = "sunrise-test") {
    std::string pattern =
        (std::filesystem::temp_directory_path() / (std::string(stem) + "-XXXXXX")).string();
    const char* made = ::mkdtemp(pattern.data());
    return made ? std::filesystem::path(made) : std::filesystem::path();
}

// Runs a shell command line in which PROGRAM stands for the built program; stdin holds
// `stdin_text` (empty: /dev/null) unless the line says otherwise. The line runs in a process
// group of its own; one that takes longer than `seconds` (times kSlowdown) is ended, with every
// process of its group (SIGTERM, then SIGKILL two seconds later), and the result says so: a run
// that hangs fails its test in seconds instead of stalling the suite. Whatever the line leaves
// in its group when it ends goes too.
inline RunResult run_program(const std::string& line, int seconds,
                             const std::string& stdin_text = "") {
    const std::filesystem::path dir = make_temp_dir("sunrise-run");
    if (dir.empty()) return {};
    std::string input = "/dev/null";
    if (!stdin_text.empty()) {
        input = (dir / "in").string();
        std::ofstream(input, std::ios::binary) << stdin_text;
    }
    std::string command = line;
    const std::string program = std::string("'") + SUNRISE_BINARY_DIR + "/sunrise'";
    for (std::size_t at; (at = command.find("PROGRAM")) != std::string::npos;)
        command.replace(at, 7, program);
    const std::string full = "exec <'" + input + "'; { " + command + "\n} >'" +
                             (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    using Clock = std::chrono::steady_clock;
    const int limit = seconds * kSlowdown;
    const pid_t pid = ::fork();
    if (pid == 0) {
        ::setpgid(0, 0);
        ::execl("/bin/sh", "sh", "-c", full.c_str(), static_cast<char*>(nullptr));
        ::_exit(127);
    }
    RunResult r;
    if (pid < 0) return r;
    ::setpgid(pid, pid);
    int status = 0;
    const auto deadline = Clock::now() + std::chrono::seconds(limit);
    while (::waitpid(pid, &status, WNOHANG) == 0) {
        if (Clock::now() >= deadline && !r.timed_out) {
            r.timed_out = true;
            ::kill(-pid, SIGTERM);
        }
        if (r.timed_out && Clock::now() >= deadline + std::chrono::seconds(2)) {
            ::kill(-pid, SIGKILL);
            ::waitpid(pid, &status, 0);
            break;
        }
        ::usleep(10000);
    }
    ::kill(-pid, SIGKILL);
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    if (r.timed_out)
        r.err += "[the run took more than " + std::to_string(limit) + " seconds and was ended]\n";
    std::filesystem::remove_all(dir);
    return r;
}

}  // namespace testing_support
