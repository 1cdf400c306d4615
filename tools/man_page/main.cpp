// man_page: writes the manual page sunrise.6 from a template and the program's option table, so
// that the page, --help and the documentation's test share one list of options and rules.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/options.h"
#include "command_line/command_line.h"

namespace {

// Text as roff prints it: a backslash is written \e, a hyphen-minus \- (options and their
// values are typed as they read), and a line that would start with a control character is
// guarded with \&.
std::string roff(std::string_view text) {
    std::string out;
    for (char c : text) {
        if (c == '\\')
            out += "\\e";
        else if (c == '-')
            out += "\\-";
        else
            out += c;
    }
    if (!out.empty() && (out[0] == '.' || out[0] == '\'')) out.insert(0, "\\&");
    return out;
}

std::string options_section() {
    std::string text;
    for (const app::OptionHelp& o : app::documented_options()) {
        text += ".TP\n";
        if (o.value_name.empty())
            text += ".B " + roff(o.name) + "\n";
        else
            text += ".BI \"" + roff(o.name) + " \" \"" + roff(o.value_name) + "\"\n";
        text += roff(o.help);
        if (!o.accepted.empty()) text += "; " + roff(o.value_name) + " is " + roff(o.accepted);
        text += ".\n";
    }
    return text;
}

// "--a, --b or --c" in bold.
std::string bold_list(const std::vector<std::string_view>& options) {
    std::string text;
    for (std::size_t i = 0; i < options.size(); ++i) {
        if (i > 0) text += i + 1 == options.size() ? "or\n" : "";
        text += (i + 2 < options.size() ? ".BR " : ".B ") + roff(options[i]);
        text += i + 2 < options.size() ? " ,\n" : "\n";
    }
    return text;
}

// Each requirement, then the conflicts grouped by their first option and reason.
std::string rules_section() {
    std::string text;
    for (const app::OptionRequirement& r : app::option_requirements()) {
        std::vector<std::string_view> needs{r.needs};
        if (!r.or_needs.empty()) needs.push_back(r.or_needs);
        text += ".IP \\(bu 2\n.B " + roff(r.option) + "\nneeds\n" + bold_list(needs);
    }
    std::vector<std::pair<const app::OptionConflict*, std::vector<std::string_view>>> groups;
    for (const app::OptionConflict& c : app::option_conflicts()) {
        auto group = std::find_if(groups.begin(), groups.end(), [&](const auto& g) {
            return g.first->first == c.first && g.first->why == c.why;
        });
        if (group == groups.end()) group = groups.insert(groups.end(), {&c, {}});
        group->second.push_back(c.second);
    }
    for (const auto& [conflict, others] : groups)
        text += ".IP \\(bu 2\n.B " + roff(conflict->first) + "\nwith\n" + bold_list(others) + "(" +
                roff(conflict->why) + ")\n";
    return text;
}

// Replaces the line that holds only `mark` with `text`; false when there is no such line.
bool fill(std::string& page, const std::string& mark, const std::string& text) {
    const std::size_t at = page.find("\n" + mark + "\n");
    if (at == std::string::npos) return false;
    page.replace(at + 1, mark.size() + 1, text);
    return true;
}

}  // namespace

int main(int argc, char** argv) {
    const command_line::Tool tool{
        "man_page",
        "writes the manual page from TEMPLATE and the program's options into PAGE",
        {"TEMPLATE", "PAGE"},
        2,
        {}};
    const command_line::Parsed args = command_line::parse(tool, argc, argv);
    if (const auto code = command_line::finish_early(tool, args)) return *code;
    std::ifstream in(args.operands[0], std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "man_page: cannot read %s\n", args.operands[0].c_str());
        return 1;
    }
    std::string page((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    std::string version = app::version_line();
    version = version.substr(version.find(' ') + 1);
    for (std::size_t at; (at = page.find("@VERSION@")) != std::string::npos;)
        page.replace(at, 9, version);
    if (!fill(page, "@OPTIONS@", options_section()) || !fill(page, "@RULES@", rules_section())) {
        std::fprintf(stderr, "man_page: %s lacks a line @OPTIONS@ or @RULES@\n",
                     args.operands[0].c_str());
        return 1;
    }
    // Written whole under another name first, so that a failed run leaves no half page.
    const std::string& path = args.operands[1];
    const std::string part = path + ".part";
    std::ofstream out(part, std::ios::binary);
    out << page;
    out.close();
    if (!out || std::rename(part.c_str(), path.c_str()) != 0) {
        std::remove(part.c_str());
        std::fprintf(stderr, "man_page: cannot write %s\n", path.c_str());
        return 1;
    }
    return 0;
}
