// One libxmp player stepped a tracker tick at a time.
#include "host/native/sequencer.h"

#include <xmp.h>

#include <algorithm>
#include <cerrno>
#include <new>

namespace host {

namespace {

xmp_context ctx(void* p) {
    return static_cast<xmp_context>(p);
}

// A tracker tick at the default 125 BPM, for the silence played if the player cannot go on.
constexpr std::size_t kFallbackTickFrames = kMixRate * 5 / (2 * 125);

}  // namespace

std::string player_version() {
    return xmp_version;
}

TickSequencer::TickSequencer() : context_(xmp_create_context()) {}

TickSequencer::~TickSequencer() {
    end();
    if (loaded_) xmp_release_module(ctx(context_));
    if (context_) xmp_free_context(ctx(context_));
}

bool TickSequencer::load(std::span<const std::uint8_t> module, std::string* why) {
    if (!context_) {
        if (why) *why = "no player";
        return false;
    }
    end();
    if (loaded_) xmp_release_module(ctx(context_));
    loaded_ = false;
    auto scan = formats::scan_xm(module, why);
    if (!scan) return false;
    // libxmp copies what it needs during the load, so the playable copy may go afterwards.
    // It says "load error" also when its memory ran out, which only errno tells apart.
    errno = 0;
    const int result = xmp_load_module_from_memory(ctx(context_), scan->playable.data(),
                                                   long(scan->playable.size()));
    if (result != 0 && errno == ENOMEM) throw std::bad_alloc();
    if (result != 0) {
        if (why) *why = "the player refused the module";
        return false;
    }
    sync_map_ = std::move(scan->map);
    contents_ = scan->contents;
    loaded_ = true;
    return true;
}

bool TickSequencer::start() {
    if (!loaded_) return false;
    end();
    errno = 0;
    const int result = xmp_start_player(ctx(context_), kMixRate, 0);
    if (result != 0 && errno == ENOMEM) throw std::bad_alloc();
    if (result != 0) return false;
    playing_ = true;
    return true;
}

TickSequencer::SyncTimes TickSequencer::sync_times(double horizon) {
    SyncTimes times;
    if (!loaded_) return times;
    end();
    // The lowest rate the player takes: only its timing is read.
    xmp_context c = ctx(context_);
    if (xmp_start_player(c, 8000, XMP_FORMAT_MONO) != 0) return times;
    double loop_start = -1, song_end = 0;
    std::size_t loop_first_sync = 0;
    for (std::size_t pos = 0; pos < sync_map_.orders.size(); ++pos) {
        if (pos == sync_map_.restart) loop_first_sync = times.seconds.size();
        const int pattern = sync_map_.orders[pos];
        const std::vector<bool>* rows = std::size_t(pattern) < sync_map_.sync_rows.size()
                                            ? &sync_map_.sync_rows[std::size_t(pattern)]
                                            : nullptr;
        const bool has_sync = rows && std::find(rows->begin(), rows->end(), true) != rows->end();
        if (!has_sync && pos != sync_map_.restart) continue;
        xmp_set_position(c, int(pos));
        if (xmp_play_frame(c) != 0) break;
        xmp_frame_info info;
        xmp_get_frame_info(c, &info);
        // The time it reports is at the end of the position's first tick.
        const double tick = info.frame_time / 1e6;
        const double start = info.time / 1e3 - tick;
        song_end = info.total_time / 1e3;
        if (pos == sync_map_.restart) loop_start = start;
        if (!has_sync) continue;
        for (std::size_t row = 0; row < rows->size(); ++row)
            if ((*rows)[row]) times.seconds.push_back(start + double(row) * info.speed * tick);
    }
    xmp_end_player(c);
    // The loop's sync rows come again at each turn, for as long as the song plays.
    const std::size_t in_loop =
        times.seconds.size() - std::min(loop_first_sync, times.seconds.size());
    const double turn = song_end - loop_start;
    if (loop_start >= 0 && in_loop > 0 && turn > 0) {
        constexpr std::size_t kMostTimes = 1 << 16;
        const std::size_t first = times.seconds.size() - in_loop;
        for (int k = 1;; ++k) {
            for (std::size_t i = first; i < first + in_loop; ++i) {
                const double t = times.seconds[i] + k * turn;
                if (t > horizon || times.seconds.size() >= kMostTimes) {
                    times.known_until = std::min(t, horizon);
                    return times;
                }
                times.seconds.push_back(t);
            }
        }
    }
    return times;
}

TickSequencer::Tick TickSequencer::next_tick() {
    Tick tick;
    if (!playing_) return tick;
    xmp_context c = ctx(context_);
    int result = xmp_play_frame(c);
    if (result != 0) {
        // The player ended the song itself (e.g. a speed of 0): go on at the restart position.
        xmp_set_position(c, sync_map_.restart < sync_map_.orders.size() ? sync_map_.restart : 0);
        result = xmp_play_frame(c);
    }
    if (result != 0) {
        silence_.assign(kFallbackTickFrames * 2, 0);
        tick.samples = silence_;
        return tick;
    }
    xmp_frame_info info;
    xmp_get_frame_info(c, &info);
    tick.samples = {static_cast<const std::int16_t*>(info.buffer),
                    std::size_t(info.buffer_size) / sizeof(std::int16_t)};
    tick.position = info.pos;
    tick.row = info.row;
    tick.frame = info.frame;
    // Frame 0 is the start of a row however the song got there (break, jump, loop, restart),
    // and a delayed row (EEx) has only one.
    tick.sync_row = info.frame == 0 && sync_map_.is_sync_row(info.pattern, info.row);
    return tick;
}

void TickSequencer::end() {
    if (playing_) xmp_end_player(ctx(context_));
    playing_ = false;
}

}  // namespace host
