// A music player that plays no sound of its own: it raises the sync count at the moments a
// recorded sync plan gives, on the virtual clock, while the sound itself is played elsewhere
// (the web page's audio). Ties with the timer go as in the headless run: the actor added first.
#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "host/machine/clock.h"
#include "platform/platform.h"

namespace host {

class PlanPlayer final : public platform::MusicPlayer, private TimedActor {
  public:
    // `syncs`: timer counts from the music's start, ascending (SyncPlan::syncs). `device` is
    // what the console names as the sound device.
    PlanPlayer(Clock& clock, std::string player, std::vector<std::uint64_t> syncs,
               std::string device);
    ~PlanPlayer() override;

    // Told when the music starts, with the clock's count at that moment.
    std::function<void(std::uint64_t)> on_start;
    // Told when it stops.
    std::function<void()> on_stop;

    std::string version() override { return player_; }
    Output open() override { return {device_, {}}; }
    // Takes any module the headless player's scan takes; the plan stands for its sound.
    bool load(std::span<const std::uint8_t> module, std::string* why) override;
    std::uint32_t sync_commands() override { return syncs_in_order_list_; }
    Contents contents() override { return contents_; }
    bool start(std::atomic<std::uint32_t>& sync_count) override;
    void stop() override;
    // It writes nothing that could fail.
    std::string output_failure() override { return {}; }
    // The song's rows as recorded (SyncPlan::rows) and its loop, from loop_start to loop_end in
    // timer counts from the music's start, for position(); without them it says order 0 row 0.
    void set_rows(std::vector<platform::SongRow> rows, std::uint64_t loop_start,
                  std::uint64_t loop_end);
    // The row the clock stands in, round the loop past its end.
    platform::SongPosition position() override;

    // The clock's count when the music started (0 before).
    std::uint64_t start_time() const { return start_time_; }
    bool playing() const { return playing_; }

  private:
    std::uint64_t next_event() override;
    void run_event() override;

    Clock& clock_;
    std::string player_;
    std::vector<std::uint64_t> syncs_;
    std::vector<platform::SongRow> rows_;
    std::uint64_t loop_start_ = 0, loop_end_ = 0;
    std::string device_;
    std::uint32_t syncs_in_order_list_ = 0;
    Contents contents_;
    std::atomic<std::uint32_t>* sync_count_ = nullptr;
    std::uint64_t start_time_ = 0;
    std::size_t next_ = 0;
    bool playing_ = false;
};

}  // namespace host
