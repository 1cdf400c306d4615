// The twenty scenes of the show, in order, and the frame function of each.
#pragma once

#include <cstdint>
#include <optional>
#include <span>

#include "show/scene.h"

namespace show {

// Scene number 1 .. 20; std::out_of_range for any other.
const Scene& scene(int number);

// About when a headless run's scene begins (its first tick), from the ticks at which the music's
// sync commands come (sync_ticks[0] is the first): the scenes that wait for the music begin with
// a sync command, the transitions a fixed number of ticks after theirs. For progress lines, not
// for the show; nullopt when the music has too few sync commands to reach the scene.
std::optional<std::uint32_t> estimated_start_tick(int scene,
                                                  std::span<const std::uint32_t> sync_ticks);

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
