// compose_music: writes the soundtrack "tortilla.xm" and prints where its sync commands fall.
// The module and the plan are output files: written under temporary names and given theirs only
// when whole, so a module cut short never stands under the name make takes as up to date.
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <optional>
#include <string>
#include <vector>

#include "arrangement.h"
#include "command_line/command_line.h"
#include "host/machine/input_files.h"
#include "host/native/output_file.h"
#include "xm_writer/xm_writer.h"

namespace {

constexpr const char* kTool = "compose_music";
// Far more than any module this tool writes; a larger file there was not written by it.
constexpr std::uint64_t kLargestModule = 64ull << 20;

int fail(const std::string& line, int code = 1) {
    std::fprintf(stderr, "%s: %s\n", kTool, line.c_str());
    return code;
}

// `bytes` in a new output file for path, not yet under its name; empty, or why not.
std::string write_out(host::OutputFile& file, const std::string& path, const std::string& bytes) {
    static const host::InputFiles none(kTool);
    std::string why = file.open(path, none);
    if (why.empty() && !file.write(bytes.data(), bytes.size())) why = file.error();
    return why;
}

int compose_module(const std::string& module_path, const std::optional<std::string>& plan_path,
                   bool plan_if_changed) {
    if (plan_path && host::same_file(module_path, *plan_path))
        return fail(
            "OUTPUT.xm and PLAN.txt name the same file (" + *plan_path + "): one would be lost", 2);
    const compose::Song song = compose::compose_song();
    std::string error;
    if (!compose::check_sync_plan(song, error)) return fail(error);
    const std::vector<std::uint8_t> module = xm_writer::write_xm(song.module);
    // The build asks for the plan only when the module changes, not on every fresh build tree.
    const platform::FileRead before = host::read_file(module_path, kLargestModule);
    const bool changed = before.status != platform::FileRead::Status::kOk || before.bytes != module;
    // Both files whole before either takes its name.
    host::OutputFile module_file, plan_file;
    if (const std::string why =
            write_out(module_file, module_path, std::string(module.begin(), module.end()));
        !why.empty())
        return fail("cannot write " + module_path + ": " + why);
    const std::string plan = compose::sync_plan_text(song);
    if (plan_path)
        if (const std::string why = write_out(plan_file, *plan_path, plan); !why.empty())
            return fail("cannot write " + *plan_path + ": " + why);
    if (const std::string why = module_file.commit(); !why.empty())
        return fail("cannot write " + module_path + ": " + why);
    if (plan_path)
        if (const std::string why = plan_file.commit(); !why.empty())
            return fail("cannot write " + *plan_path + ": " + why);
    if (!plan_if_changed || (changed && before.status == platform::FileRead::Status::kOk))
        std::fputs(plan.c_str(), stdout);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const command_line::Tool tool{
        kTool,
        "writes the soundtrack to OUTPUT.xm and prints its sync plan (also to PLAN.txt)",
        {"OUTPUT.xm", "PLAN.txt"},
        1,
        {{"--plan-if-changed", "",
          "print the plan only when OUTPUT.xm held a different module before"}}};
    const command_line::Parsed args = command_line::parse(tool, argc, argv);
    if (const auto code = command_line::finish_early(tool, args)) return *code;
    try {
        return compose_module(
            args.operands[0],
            args.operands.size() == 2 ? std::optional(args.operands[1]) : std::nullopt,
            args.values.contains("--plan-if-changed"));
    } catch (const std::exception& e) {
        // A module the writer refuses, memory that ran out: one line.
        return fail(e.what());
    }
}
