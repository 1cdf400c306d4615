// Test helpers: the built program run as a user would (console and exit code), files, folders.
#pragma once

#include <stdlib.h>
#include <sys/wait.h>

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
};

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
// `stdin_text` (empty: /dev/null) unless the line says otherwise.
inline RunResult run_program(const std::string& line, const std::string& stdin_text = "") {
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
    const std::string full = "exec <'" + input + "'; { " + command + "; } >'" +
                             (dir / "out").string() + "' 2>'" + (dir / "err").string() + "'";
    const int status = std::system(full.c_str());
    RunResult r;
    r.exit_code = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    r.out = slurp(dir / "out");
    r.err = slurp(dir / "err");
    std::filesystem::remove_all(dir);
    return r;
}

}  // namespace testing_support
