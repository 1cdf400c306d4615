// The tools' command lines: --help on stdout with exit code 0, anything refused as one line on
// stderr with exit code 2, as the program itself takes its options.
#pragma once

#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace command_line {

struct Option {
    std::string_view name;
    std::string_view value_name;  // empty: a flag
    std::string_view help;
};

// What a tool takes: its file names (the first `required` of them must be given) and options;
// --help and -h are always taken.
struct Tool {
    std::string_view name;
    std::string_view summary;  // one line on what the tool does
    std::vector<std::string_view> operands;
    std::size_t required = 0;
    std::vector<Option> options;
};

struct Parsed {
    std::vector<std::string> operands;
    std::map<std::string, std::string, std::less<>> values;  // options given ("" for a flag)
    bool help = false;
    std::string error;  // non-empty: the line for stderr
};

Parsed parse(const Tool& tool, int argc, const char* const* argv);
std::string usage_text(const Tool& tool);

// The exit code when the tool ends here: 0 after printing the help, 2 after printing the error
// line; nullopt when it goes on to its work.
std::optional<int> finish_early(const Tool& tool, const Parsed& parsed);

}  // namespace command_line
