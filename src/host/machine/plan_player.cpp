// The sync plan replayed on the virtual clock.
#include "host/machine/plan_player.h"

#include <algorithm>

#include "formats/xm_sync.h"

namespace host {

PlanPlayer::PlanPlayer(Clock& clock, std::string player, std::vector<std::uint64_t> syncs,
                       std::string device)
    : clock_(clock),
      player_(std::move(player)),
      syncs_(std::move(syncs)),
      device_(std::move(device)) {}

PlanPlayer::~PlanPlayer() {
    // The clock holds a plain pointer to this player, so it must be taken off the clock before it
    // goes.
    stop();
}

bool PlanPlayer::load(std::span<const std::uint8_t> module, std::string* why) {
    auto scan = formats::scan_xm(module, why);
    if (!scan) return false;
    // Reached only after a good scan, so a failed load leaves the earlier counts as they were.
    syncs_in_order_list_ = scan->map.syncs_in_order_list();
    const formats::XmContents& c = scan->contents;
    contents_ = {c.instruments_declared, c.instruments_whole, c.samples_declared, c.samples_whole};
    return true;
}

bool PlanPlayer::start(std::atomic<std::uint32_t>& sync_count) {
    // A restart leaves the clock first, so the player is never added twice.
    stop();
    sync_count_ = &sync_count;
    start_time_ = clock_.now();
    next_ = 0;
    playing_ = true;
    // Joins last: next_event reads the start time and index set above.
    clock_.add_actor(this);
    if (on_start) on_start(start_time_);
    return true;
}

void PlanPlayer::stop() {
    if (!playing_) return;
    // Cleared before on_stop runs, so a nested stop returns at once.
    playing_ = false;
    clock_.remove_actor(this);
    if (on_stop) on_stop();
}

void PlanPlayer::set_rows(std::vector<platform::SongRow> rows, std::uint64_t loop_start,
                          std::uint64_t loop_end) {
    rows_ = std::move(rows);
    loop_start_ = loop_start;
    loop_end_ = loop_end;
}

platform::SongPosition PlanPlayer::position() {
    if (!playing_ || rows_.empty()) return {};
    std::uint64_t t = clock_.now() - start_time_;
    // With a loop from 100 to 500, t = 950 becomes 100 + 850 % 400 = 150.
    if (loop_end_ > loop_start_ && t >= loop_end_)
        t = loop_start_ + (t - loop_start_) % (loop_end_ - loop_start_);
    // Finds the first row starting after t, so the one before it is current; rows must ascend by
    // time.
    const auto after =
        std::upper_bound(rows_.begin(), rows_.end(), t,
                         [](std::uint64_t at, const platform::SongRow& r) { return at < r.at; });
    if (after == rows_.begin()) return {};
    return {std::prev(after)->order, std::prev(after)->row};
}

std::uint64_t PlanPlayer::next_event() {
    // UINT64_MAX once the plan is used up; syncs do not loop as position does.
    return next_ < syncs_.size() ? start_time_ + syncs_[next_] : UINT64_MAX;
}

void PlanPlayer::run_event() {
    ++next_;
    sync_count_->fetch_add(1, std::memory_order_relaxed);
}

}  // namespace host
