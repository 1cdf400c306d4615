// render_soundtrack: plays a module as the headless show does and writes what it heard (a WAV
// file) and when its sync commands came (a JSON plan), for a host that cannot run the player.
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "command_line/command_line.h"
#include "host/files.h"
#include "host/sequencer.h"
#include "host/sync_plan.h"
#include "host/wav_file.h"

// Plays a module through a TickSequencer while a WavWriter takes the sound, then stores the
// recorded sync plan as JSON. The module must load and start before either output is opened, so
// one that cannot be played leaves both output paths alone. The plan comes out of the recording
// and supplies the frame count that finishes the WAV. A bad --max-seconds value returns 2; a file
// or module failure returns 1 with a line on stderr.
int main(int argc, char** argv) {
    const command_line::Tool tool{
        "render_soundtrack",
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
        // strtod stops at the first character it cannot use, so 12x and an empty value are both
        // refused. The form !(x > 0) also refuses NaN, which x <= 0 would let through.
        if (end == it->second.c_str() || *end != '\0' || !(max_seconds > 0)) {
            std::fprintf(stderr, "render_soundtrack: --max-seconds needs a positive number\n");
            return 2;
        }
    }
    const std::string& module_path = args.operands[0];
    const std::string& wav_path = args.operands[1];
    const std::string& plan_path = args.operands[2];

    std::ifstream in(module_path, std::ios::binary);
    if (!in) {
        std::fprintf(stderr, "render_soundtrack: cannot read %s\n", module_path.c_str());
        return 1;
    }
    // The extra parentheses keep this from being read as a function declaration.
    const std::vector<std::uint8_t> module((std::istreambuf_iterator<char>(in)),
                                           std::istreambuf_iterator<char>());
    host::TickSequencer sequencer;
    std::string why = "the player cannot start it";
    if (!sequencer.load(module, &why) || !sequencer.start()) {
        std::fprintf(stderr, "render_soundtrack: %s: %s\n", module_path.c_str(), why.c_str());
        return 1;
    }
    host::WavWriter wav;
    host::InputFiles inputs;
    if (const auto identity = host::identity_of(module_path)) inputs.add(*identity, module_path);
    if (const std::string error = wav.open(wav_path, inputs); !error.empty()) {
        std::fprintf(stderr, "render_soundtrack: cannot write %s: %s\n", wav_path.c_str(),
                     error.c_str());
        return 1;
    }
    const host::SyncPlan plan = host::record_sync_plan(sequencer, &wav, max_seconds);
    if (const std::string error = wav.finish(plan.frames); !error.empty()) {
        std::fprintf(stderr, "render_soundtrack: cannot write %s: %s\n", wav_path.c_str(),
                     error.c_str());
        return 1;
    }
    std::ofstream out(plan_path, std::ios::binary);
    out << host::sync_plan_json(plan);
    // Closing flushes the buffer, so a write that fails late still shows in the test below, as
    // does a failed open.
    out.close();
    if (!out) {
        std::fprintf(stderr, "render_soundtrack: cannot write %s\n", plan_path.c_str());
        return 1;
    }
    return 0;
}
