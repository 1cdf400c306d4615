// compose_music: writes the soundtrack "tortilla.xm" and prints where its sync commands fall.
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>
#include <vector>

#include "arrangement.h"
#include "command_line/command_line.h"
#include "xm_writer/xm_writer.h"

namespace {

// The file's bytes; nullopt when there is no file to read.
std::optional<std::vector<std::uint8_t>> read_bytes(const std::string& path) {
    // Binary mode keeps the bytes exactly as stored, which the comparison of old and new module in
    // main relies on.
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    return std::vector<std::uint8_t>(std::istreambuf_iterator<char>(in), {});
}

}  // namespace

int main(int argc, char** argv) {
    const command_line::Tool tool{
        "compose_music",
        "writes the soundtrack to OUTPUT.xm and prints its sync plan (also to PLAN.txt)",
        {"OUTPUT.xm", "PLAN.txt"},
        1,
        {{"--plan-if-changed", "",
          "print the plan only when OUTPUT.xm held a different module before"}}};
    const command_line::Parsed args = command_line::parse(tool, argc, argv);
    // The first operand may be read only after this line has let the run go on.
    if (const auto code = command_line::finish_early(tool, args)) return *code;
    const std::string& module_path = args.operands[0];
    const compose::Song song = compose::compose_song();
    std::string error;
    // The plan is checked before anything is written, so a failing arrangement leaves the existing
    // module untouched.
    if (!compose::check_sync_plan(song, error)) {
        std::fprintf(stderr, "compose_music: %s\n", error.c_str());
        return 1;
    }
    // The build asks for the plan only when the module changes, not on every fresh build tree.
    const std::optional<std::vector<std::uint8_t>> before = read_bytes(module_path);
    // The old bytes must already be in `before`, because this call replaces them.
    if (!xm_writer::write_xm_file(song.module, module_path, error)) {
        std::fprintf(stderr, "compose_music: %s\n", error.c_str());
        return 1;
    }
    // With no earlier file `before` is empty and this is false, so a first build with
    // --plan-if-changed prints nothing. If the new file cannot be read back, the empty result
    // counts as different.
    const bool changed = before && *before != read_bytes(module_path);
    const std::string plan = compose::sync_plan_text(song);
    if (!args.values.contains("--plan-if-changed") || changed) std::fputs(plan.c_str(), stdout);
    // PLAN.txt is written whenever it is named, even if the plan was not printed.
    if (args.operands.size() == 2) {
        const std::string& plan_path = args.operands[1];
        std::FILE* f = std::fopen(plan_path.c_str(), "w");
        // The result of fclose counts too, since buffered text may reach the disk only then.
        if (!f || std::fputs(plan.c_str(), f) < 0 || std::fclose(f) != 0) {
            std::fprintf(stderr, "compose_music: cannot write %s\n", plan_path.c_str());
            return 1;
        }
    }
    return 0;
}
