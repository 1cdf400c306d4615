// The order of the scenes.
#include "show/scenes.h"

#include <array>
#include <stdexcept>
#include <string>

#include "show/blocks.h"

namespace show {

namespace {

// Scene 1 feeds its blurred picture back and scene 2 grows the sun over what scene 1 left; the
// spinning tiles leave what they no longer cover; scene 20 fades what it drew before and begins
// on the pulsing grid's last frame. The photo wall combines its last screens.
constexpr std::array<Scene, kLastScene> kScenes = {{
    {"sunrise", nullptr, scene_01_sunrise, Memory::kWhole},
    {"fade to grid", nullptr, scene_02_fade_to_grid, Memory::kWhole, true},
    {"wipe to kaleidoscope", nullptr, scene_03_wipe_to_kaleidoscope},
    {"kaleidoscope", nullptr, scene_04_kaleidoscope},
    {"dissolve to photo wall", nullptr, scene_05_dissolve_to_photo_wall, Memory::kRecent},
    {"photo wall", nullptr, scene_06_photo_wall, Memory::kRecent},
    {"dissolve to small tunnel", nullptr, scene_07_dissolve_to_small_tunnel, Memory::kRecent},
    {"small tunnel", nullptr, scene_08_small_tunnel},
    {"dissolve to lens", nullptr, scene_09_dissolve_to_lens},
    {"lens", nullptr, scene_10_lens},
    {"tiles to first picture", clear_tile_screens, scene_11_tiles_to_first_picture, Memory::kWhole},
    {"first picture", nullptr, scene_12_first_picture},
    {"tiles to second picture", clear_tile_screens, scene_13_tiles_to_second_picture, Memory::kWhole},
    {"second picture", nullptr, scene_14_second_picture},
    {"dissolve to tunnel", nullptr, scene_15_dissolve_to_tunnel},
    {"straight tunnel", nullptr, scene_16_straight_tunnel},
    {"tumbling tunnel", nullptr, scene_17_tumbling_tunnel},
    {"wipe to grid", nullptr, scene_18_wipe_to_grid},
    {"pulsing grid", nullptr, scene_19_pulsing_grid},
    {"text cloud", scene_20_enter, scene_20_text_cloud, Memory::kWhole, true},
}};

}  // namespace

std::optional<std::uint32_t> estimated_start_tick(int number,
                                                  std::span<const std::uint32_t> sync_ticks) {
    struct Cue {
        int sync;             // the sync command (1-based) the scene counts from; 0: the start
        std::uint32_t after;  // ticks after it
    };
    // The sun grows for 160 to 192 ticks after the second command (with the sine of the tick),
    // then 32 ticks of fade and 513 of wipe; the dissolves last 193 ticks, the spinning tiles 112,
    // the second wipe 129.
    constexpr std::array<Cue, kLastScene> kCues = {{
        {0, 0},   {2, 176},  {2, 208}, {2, 721}, {5, 0},    {5, 193}, {7, 0},
        {7, 193}, {8, 0},    {8, 193}, {9, 0},   {9, 112},  {10, 0},  {10, 112},
        {11, 0},  {11, 193}, {12, 0},  {13, 0},  {13, 129}, {14, 0},
    }};
    if (number < kFirstScene || number > kLastScene) return std::nullopt;
    const Cue cue = kCues[std::size_t(number - kFirstScene)];
    if (cue.sync == 0) return cue.after;
    if (std::size_t(cue.sync) > sync_ticks.size()) return std::nullopt;
    return sync_ticks[std::size_t(cue.sync - 1)] + cue.after;
}

const Scene& scene(int number) {
    if (number < kFirstScene || number > kLastScene)
        throw std::out_of_range("no scene " + std::to_string(number));
    return kScenes[std::size_t(number - kFirstScene)];
}

}  // namespace show
