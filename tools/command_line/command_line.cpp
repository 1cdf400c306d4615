// The tools' command-line parsing and help text.
#include "command_line/command_line.h"

#include <algorithm>
#include <cstdio>

namespace command_line {

namespace {

// The match is exact, so --name=value is not split and counts as unknown. The pointer returned
// leads into tool.options and holds only while that list is unchanged.
const Option* find_option(const Tool& tool, std::string_view word) {
    for (const Option& o : tool.options)
        if (o.name == word) return &o;
    return nullptr;
}

bool is_help(std::string_view word) {
    return word == "--help" || word == "-h";
}

// Words that start with a dash are options, known or not, and never a value or a file name: a
// value left out does not swallow the next option, and a mistyped option writes no file of its
// name. A file whose name starts with a dash is given as ./-NAME.
bool is_option_word(std::string_view word) {
    return word.starts_with('-');
}

std::string line(const Tool& tool, const std::string& text) {
    return std::string(tool.name) + ": " + text;
}

}  // namespace

// Reads the words from left to right and stops at the first error; the result then holds the
// message and whatever was gathered before it. An option without a value is stored with an empty
// string, so its presence in values is the sign that it was given.
Parsed parse(const Tool& tool, int argc, const char* const* argv) {
    Parsed p;
    auto fail = [&](const std::string& text) {
        p.error = line(tool, text);
        return p;
    };
    for (int i = 1; i < argc; ++i) {
        const std::string word = argv[i];
        if (is_help(word)) {
            // Parsing goes on after a help word, so a later mistake is still reported and
            // finish_early puts it ahead of the help.
            p.help = true;
        } else if (const Option* o = find_option(tool, word)) {
            std::string value;
            if (!o->value_name.empty()) {
                if (i + 1 >= argc) return fail("option " + word + " needs a value");
                // Steps over the value, so the loop does not read it again as an operand.
                value = argv[++i];
                if (value.empty()) return fail("option " + word + " needs a value");
                if (is_option_word(value))
                    return fail("option " + word + " needs a value, but " + value +
                                " is an option");
            }
            // emplace leaves an existing key alone and reports false, which is how a repeated
            // option is noticed.
            if (!p.values.emplace(word, value).second) return fail(word + " given twice");
        } else if (is_option_word(word)) {
            return fail("unknown option '" + word + "' (try --help)");
        } else if (p.operands.size() < tool.operands.size()) {
            if (word.empty())
                return fail(std::string(tool.operands[p.operands.size()]) + " is empty");
            p.operands.push_back(word);
        } else {
            return fail("unexpected argument '" + word + "' (try --help)");
        }
    }
    // Operands fill in order, so the number already given is also the index of the first one
    // missing. Asking for help lifts the requirement.
    if (!p.help && p.operands.size() < tool.required)
        return fail(std::string(tool.operands[p.operands.size()]) + " missing (try --help)");
    return p;
}

std::string usage_text(const Tool& tool) {
    std::string text = "usage: " + std::string(tool.name);
    for (std::size_t i = 0; i < tool.operands.size(); ++i) {
        const std::string name(tool.operands[i]);
        text += i < tool.required ? " " + name : " [" + name + "]";
    }
    for (const Option& o : tool.options) {
        text.append(" [").append(o.name);
        if (!o.value_name.empty()) text.append(" ").append(o.value_name);
        text += "]";
    }
    text.append("\n").append(tool.summary).append("\n");
    // A copy, so that --help can be listed without changing the tool's own options.
    std::vector<Option> listed = tool.options;
    listed.push_back({"--help", "", "this text"});
    // The widest left part plus two spaces; --help alone makes it 6 + 1 + 0 + 2 = 9. The padding
    // below therefore never cuts a name short.
    std::size_t column = 0;
    for (const Option& o : listed)
        column = std::max(column, o.name.size() + 1 + o.value_name.size() + 2);
    for (const Option& o : listed) {
        std::string left(o.name);
        if (!o.value_name.empty()) left.append(" ").append(o.value_name);
        left.resize(column, ' ');
        text.append("  ").append(left).append(o.help).append("\n");
    }
    return text;
}

// Gives the exit code when the tool should stop: 2 after an error, 0 after help. An empty result
// means carry on.
std::optional<int> finish_early(const Tool& tool, const Parsed& parsed) {
    if (!parsed.error.empty()) {
        std::fprintf(stderr, "%s\n", parsed.error.c_str());
        return 2;
    }
    if (parsed.help) {
        std::fputs(usage_text(tool).c_str(), stdout);
        return 0;
    }
    return std::nullopt;
}

}  // namespace command_line
