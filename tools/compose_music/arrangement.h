// The soundtrack's arrangement: sections, parts, the order list and where the sync commands sit.
#pragma once

#include <string>
#include <vector>

#include "xm_writer/xm_writer.h"

namespace compose {

inline constexpr int kRowsPerBar = 16;
inline constexpr int kSpeed = 6;
inline constexpr int kBpm = 75;  // 16th-note rows of 0.2 s: one bar is 3.2 s, 224 ticks of 70 Hz

struct SyncPoint {
    int number = 0;  // 1..14
    int order = 0;
    int row = 0;
    double seconds = 0.0;
};

struct Song {
    xm_writer::XmModule module;
    std::vector<SyncPoint> syncs;
    double song_seconds = 0.0;  // playing time of the order list once through
    double loop_seconds = 0.0;  // time at which the restart position begins
};

// One scene of the show as the sync commands time it (ticks from the music's start).
struct ScenePlan {
    int scene = 0;
    int start_tick = 0;
    int end_tick = -1;      // -1: runs until Esc
    int ended_by_sync = 0;  // the sync number that ends it, 0 for a fixed-length scene
};

Song compose_song();
// The show's 70 Hz tick that first sees a sync command whose row starts at `seconds`.
int show_tick(double seconds);
double tick_seconds(int ticks);
std::vector<ScenePlan> plan_scenes(const std::vector<double>& sync_seconds);
// Checks the durations: every scene that waits for the music 5..20 s on screen, and no second
// sync command while the sun grows.
bool check_sync_plan(const Song& song, std::string& error);
std::string sync_plan_text(const Song& song);

}  // namespace compose
