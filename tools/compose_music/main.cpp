// compose_music: writes the soundtrack "tortilla.xm" and prints where its sync commands fall.
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "arrangement.h"
#include "command_line/command_line.h"
#include "xm_writer/xm_writer.h"

int main(int argc, char** argv) {
    const command_line::Tool tool{
        "compose_music",
        "writes the soundtrack to OUTPUT.xm and prints its sync plan (also to PLAN.txt)",
        {"OUTPUT.xm", "PLAN.txt"},
        1,
        {}};
    const command_line::Parsed args = command_line::parse(tool, argc, argv);
    if (const auto code = command_line::finish_early(tool, args)) return *code;
    const std::string& module_path = args.operands[0];
    const compose::Song song = compose::compose_song();
    std::string error;
    if (!compose::check_sync_plan(song, error)) {
        std::fprintf(stderr, "compose_music: %s\n", error.c_str());
        return 1;
    }
    if (!xm_writer::write_xm_file(song.module, module_path, error)) {
        std::fprintf(stderr, "compose_music: %s\n", error.c_str());
        return 1;
    }
    const std::string plan = compose::sync_plan_text(song);
    std::fputs(plan.c_str(), stdout);
    if (args.operands.size() == 2) {
        const std::string& plan_path = args.operands[1];
        std::FILE* f = std::fopen(plan_path.c_str(), "w");
        if (!f || std::fputs(plan.c_str(), f) < 0 || std::fclose(f) != 0) {
            std::fprintf(stderr, "compose_music: cannot write %s\n", plan_path.c_str());
            return 1;
        }
    }
    return 0;
}
