// One libxmp player stepped a tracker tick at a time, on the module as the sync scan leaves it.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <vector>

#include "formats/xm_sync.h"
#include "platform/timing.h"

namespace host {

using platform::kMixRate;

// libxmp's version, e.g. "4.5.0".
std::string player_version();

// One libxmp player: the module in its playing form and the tracker tick it plays next.
// Not thread-safe; whoever plays it owns it.
class TickSequencer {
  public:
    TickSequencer();
    ~TickSequencer();
    TickSequencer(const TickSequencer&) = delete;
    TickSequencer& operator=(const TickSequencer&) = delete;

    // Scans the module for its sync rows and loads the copy without 'W' effects. False (with a
    // reason) for a malformed module or one libxmp refuses; std::bad_alloc when memory ran out.
    bool load(std::span<const std::uint8_t> module, std::string* why = nullptr);
    const formats::XmSyncMap& sync_map() const { return sync_map_; }
    const formats::XmContents& contents() const { return contents_; }
    // Starts from the beginning of the song; std::bad_alloc when memory ran out.
    bool start();
    // About when (seconds from the song's start) the sync rows come: in one pass through the
    // order list, each position's start as the player times it, rows at that position's speed;
    // then, when the song's loop (from its restart position) holds some, again at each turn of
    // the loop up to `horizon` seconds. Leaves the player stopped.
    struct SyncTimes {
        std::vector<double> seconds;
        // Set when the loop brings sync rows again: they are listed up to this time only.
        std::optional<double> known_until;
    };
    SyncTimes sync_times(double horizon);

    struct Tick {
        std::span<const std::int16_t> samples;  // interleaved left, right
        bool sync_row = false;                  // a row with the sync command starts here
        int position = 0, row = 0, frame = 0;   // where the song is
    };
    // Plays one tracker tick. At the song's end the song goes on at its restart position.
    Tick next_tick();
    void end();

  private:
    void* context_ = nullptr;  // xmp_context
    formats::XmSyncMap sync_map_;
    formats::XmContents contents_;
    bool loaded_ = false, playing_ = false;
    std::vector<std::int16_t> silence_;
};

}  // namespace host
