// Recording the sync plan: the sequencer stepped tick by tick as the headless player steps it.
#include "host/native/sync_plan.h"

#include <map>
#include <utility>

#include "platform/timing.h"

namespace host {

std::uint64_t pit_time_of_frame(std::uint64_t frames) {
    // As the headless player schedules its ticks: whole sample counts, so no error adds up.
    return (frames * platform::kPitHz + kMixRate - 1) / kMixRate;
}

SyncPlan record_sync_plan(TickSequencer& sequencer, WavWriter* wav, double max_seconds) {
    SyncPlan plan;
    plan.player = "libxmp " + player_version();
    plan.syncs_in_order_list = sequencer.sync_map().syncs_in_order_list();
    // Where each row was first played: a row played again is the song going round (its end's
    // restart, or a jump back); from there on it repeats itself. A pattern loop (E6x) would
    // look the same, so a module for this recording leaves them out (the composer's do).
    std::map<std::pair<int, int>, std::uint64_t> first_played;
    const auto max_frames = std::uint64_t(max_seconds * kMixRate);
    while (plan.frames < max_frames) {
        const TickSequencer::Tick tick = sequencer.next_tick();
        if (tick.samples.empty()) break;
        if (tick.frame == 0) {
            const auto [at, first_time] =
                first_played.try_emplace({tick.position, tick.row}, plan.frames);
            if (!first_time) {
                plan.loop_start = at->second;
                plan.loop_end = plan.frames;
                return plan;
            }
            plan.rows.push_back({pit_time_of_frame(plan.frames), tick.position, tick.row});
        }
        if (tick.sync_row) plan.syncs.push_back(pit_time_of_frame(plan.frames));
        if (wav) wav->write(tick.samples);
        plan.frames += tick.samples.size() / 2;
    }
    plan.loop_start = plan.loop_end = plan.frames;
    return plan;
}

std::string sync_plan_json(const SyncPlan& plan) {
    auto field = [](const char* name, std::uint64_t value) {
        return std::string("  \"") + name + "\": " + std::to_string(value) + ",\n";
    };
    std::string json = "{\n  \"player\": \"" + plan.player + "\",\n";
    json += field("mix_rate", kMixRate);
    json += field("pit_hz", platform::kPitHz);
    json += field("frames", plan.frames);
    json += field("loop_start", plan.loop_start);
    json += field("loop_end", plan.loop_end);
    json += field("loop_start_pit", pit_time_of_frame(plan.loop_start));
    json += field("loop_end_pit", pit_time_of_frame(plan.loop_end));
    json += field("syncs_in_order_list", plan.syncs_in_order_list);
    json += "  \"syncs\": [";
    for (std::size_t i = 0; i < plan.syncs.size(); ++i)
        json += (i ? ", " : "") + std::to_string(plan.syncs[i]);
    // Rows as [timer count, order position, row].
    json += "],\n  \"rows\": [";
    for (std::size_t i = 0; i < plan.rows.size(); ++i) {
        const platform::SongRow& r = plan.rows[i];
        json += std::string(i ? "," : "") + (i % 8 ? " " : "\n    ") + "[" + std::to_string(r.at) +
                ", " + std::to_string(r.order) + ", " + std::to_string(r.row) + "]";
    }
    json += "\n  ]\n}\n";
    return json;
}

}  // namespace host
