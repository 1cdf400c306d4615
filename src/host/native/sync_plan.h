// The soundtrack as the headless show hears it, with the moment of every sync command: recorded
// once with the player, then replayed where the player cannot run (the web page).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "host/native/sequencer.h"
#include "host/native/wav_file.h"

namespace host {

struct SyncPlan {
    std::string player;  // the player that rendered it, e.g. "libxmp 4.5.0"
    std::uint32_t syncs_in_order_list = 0;
    // When each sync command is heard, in timer counts from the music's start: the moment the
    // headless player plays the tracker tick that starts its row.
    std::vector<std::uint64_t> syncs;
    std::uint64_t frames = 0;  // sample frames rendered
    // The song comes back to its restart position at loop_end, which it first reached at
    // loop_start (sample frames); both equal `frames` when it never looped.
    std::uint64_t loop_start = 0, loop_end = 0;
    // Where every row of the recording starts, in timer counts from the music's start, with its
    // order position: what the headless player reports as the song's place from then on.
    std::vector<platform::SongRow> rows;
};

// The timer count at which the headless player plays the tracker tick that starts at sample
// frame `frames` (the first count at or after it).
std::uint64_t pit_time_of_frame(std::uint64_t frames);

// Plays the loaded, started sequencer until its song comes back to a row it has played (that
// row's second pass is not played) or max_seconds have been played, writing the sound to `wav`
// when there is one.
SyncPlan record_sync_plan(TickSequencer& sequencer, WavWriter* wav, double max_seconds);

// The plan as JSON, for the page.
std::string sync_plan_json(const SyncPlan& plan);

}  // namespace host
