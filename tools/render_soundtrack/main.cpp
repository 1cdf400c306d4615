// render_soundtrack: plays a module as the headless show does and writes what it heard (a WAV
// file) and when its sync commands came (a JSON plan), for a host that cannot run the player.
// Both are output files (written under temporary names, given theirs when all is written) and
// never the module; anything wrong is one line and exit code 1 (2 for the command line).
#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <exception>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "core/files.h"
#include "host/machine/input_files.h"
#include "host/native/output_file.h"
#include "host/native/sequencer.h"
#include "host/native/sync_plan.h"
#include "host/native/wav_file.h"

namespace {

constexpr const char* kTool = "render_soundtrack";

int fail(const std::string& line, int code = 1) {
    std::fprintf(stderr, "%s: %s\n", kTool, line.c_str());
    return code;
}

int render(const std::string& module_path, const std::string& wav_path,
           const std::string& plan_path, double max_seconds) {
    if (host::same_file(wav_path, plan_path))
        return fail("WAV and PLAN name the same file (" + plan_path + "): one would be lost", 2);
    host::FileIdentity identity;
    const platform::FileRead read =
        host::read_file(module_path, core::kModuleFile.max_bytes, &identity);
    using Status = platform::FileRead::Status;
    if (read.status == Status::kMissing)
        return fail("cannot read " + module_path + ": " + host::error_text(ENOENT));
    if (read.status == Status::kTooLarge)
        return fail("cannot read " + module_path + ": larger than a module may be");
    if (read.status != Status::kOk) return fail("cannot read " + module_path + ": " + read.reason);
    host::InputFiles inputs(kTool);
    inputs.add(identity, module_path);

    host::TickSequencer sequencer;
    std::string why = "the player cannot start it";
    if (!sequencer.load(read.bytes, &why) || !sequencer.start())
        return fail(module_path + ": " + why);
    host::WavWriter wav;
    if (const std::string error = wav.open(wav_path, inputs); !error.empty())
        return fail("cannot write " + wav_path + ": " + error);
    host::OutputFile plan_file;
    if (const std::string error = plan_file.open(plan_path, inputs); !error.empty())
        return fail("cannot write " + plan_path + ": " + error);

    const host::SyncPlan plan = host::record_sync_plan(sequencer, &wav, max_seconds);
    if (const std::string error = wav.finish(plan.frames); !error.empty())
        return fail("cannot write " + wav_path + ": " + error);
    const std::string json = host::sync_plan_json(plan);
    if (!plan_file.write(json.data(), json.size()))
        return fail("cannot write " + plan_path + ": " + plan_file.error());
    // Both files whole: each takes its name.
    if (const std::string error = wav.commit(); !error.empty())
        return fail("cannot write " + wav_path + ": " + error);
    if (const std::string error = plan_file.commit(); !error.empty())
        return fail("cannot write " + plan_path + ": " + error);
    return 0;
}

}  // namespace

int main(int argc, char** argv) {
    const command_line::Tool tool{
        kTool,
        "plays MODULE as the headless show does; writes the sound to WAV and the sync plan to PLAN",
        {"MODULE", "WAV", "PLAN"},
        3,
        {{"--max-seconds", "N", "stop after N seconds if the song has not looped (default 600)"}}};
    const command_line::Parsed args = command_line::parse(tool, argc, argv);
    if (const auto code = command_line::finish_early(tool, args)) return *code;
    double max_seconds = 600;
    if (auto it = args.values.find("--max-seconds"); it != args.values.end()) {
        char* end = nullptr;
        max_seconds = std::strtod(it->second.c_str(), &end);
        if (end == it->second.c_str() || *end != '\0' || !(max_seconds > 0))
            return fail("--max-seconds needs a positive number", 2);
    }
    try {
        return render(args.operands[0], args.operands[1], args.operands[2], max_seconds);
    } catch (const std::exception& e) {
        // Memory that ran out, say: one line, and the outputs' temporary files are gone.
        return fail(e.what());
    }
}
