// The twenty scenes of the show, in order, and the frame function of each.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <vector>

#include "show/scene.h"

namespace show {

// Scene number 1 .. 20; std::out_of_range for any other.
const Scene& scene(int number);

// When the music's sync commands come, in ticks from the song's start (ticks[0] is the first):
// all of them, or (a song whose loop brings them again) those before `until`, past which
// nothing is known.
struct SyncTicks {
    std::vector<std::uint32_t> ticks;
    std::optional<std::uint32_t> until;
};

// About when a headless run's scene begins (its first tick), from the ticks of the sync
// commands, as the scenes take them: the sunrise puts the count back to 0 at every second
// command while the sun grows, the scenes that wait for the music end at their count since then
// (at once if it came before they began), the transitions a fixed number of ticks after their
// start. For progress lines, the checks of what a run can reach and its limits; not for the
// show. nullopt when the commands never bring the show to the scene (or not before `until`).
// `growth`: the ticks the sun grows for, 160 to 192 with the sine of the tick (176 about; 160
// for the earliest the scenes after it can begin).
inline constexpr std::uint32_t kSunGrowthTicks = 176;
inline constexpr std::uint32_t kShortestSunGrowthTicks = 160;
std::optional<std::uint32_t> estimated_start_tick(int scene, const SyncTicks& syncs,
                                                  std::uint32_t growth = kSunGrowthTicks);

// One unit each, in src/show/scenes/.
FrameEnd scene_01_sunrise(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_02_fade_to_grid(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_03_wipe_to_kaleidoscope(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_04_kaleidoscope(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_05_dissolve_to_photo_wall(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_06_photo_wall(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_07_dissolve_to_small_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_08_small_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_09_dissolve_to_lens(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_10_lens(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_11_tiles_to_first_picture(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_12_first_picture(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_13_tiles_to_second_picture(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_14_second_picture(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_15_dissolve_to_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_16_straight_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_17_tumbling_tunnel(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_18_wipe_to_grid(Stage& stage, Timeline& timeline, std::uint16_t t);
FrameEnd scene_19_pulsing_grid(Stage& stage, Timeline& timeline, std::uint16_t t);
void scene_20_enter(Stage& stage);
FrameEnd scene_20_text_cloud(Stage& stage, Timeline& timeline, std::uint16_t t);

}  // namespace show
