// The order of the scenes.
#include "show/scenes.h"

#include <array>
#include <stdexcept>
#include <string>

namespace show {

namespace {

constexpr std::array<Scene, kLastScene> kScenes = {{
    {"sunrise", nullptr, scene_01_sunrise},
    {"fade to grid", nullptr, scene_02_fade_to_grid},
    {"wipe to kaleidoscope", nullptr, scene_03_wipe_to_kaleidoscope},
    {"kaleidoscope", nullptr, scene_04_kaleidoscope},
    {"dissolve to photo wall", nullptr, scene_05_dissolve_to_photo_wall},
    {"photo wall", nullptr, scene_06_photo_wall},
    {"dissolve to small tunnel", nullptr, scene_07_dissolve_to_small_tunnel},
    {"small tunnel", nullptr, scene_08_small_tunnel},
    {"dissolve to lens", nullptr, scene_09_dissolve_to_lens},
    {"lens", nullptr, scene_10_lens},
    {"tiles to first picture", scene_11_enter, scene_11_tiles_to_first_picture},
    {"first picture", nullptr, scene_12_first_picture},
    {"tiles to second picture", scene_13_enter, scene_13_tiles_to_second_picture},
    {"second picture", nullptr, scene_14_second_picture},
    {"dissolve to tunnel", nullptr, scene_15_dissolve_to_tunnel},
    {"straight tunnel", nullptr, scene_16_straight_tunnel},
    {"tumbling tunnel", nullptr, scene_17_tumbling_tunnel},
    {"wipe to grid", nullptr, scene_18_wipe_to_grid},
    {"pulsing grid", nullptr, scene_19_pulsing_grid},
    {"text cloud", nullptr, scene_20_text_cloud},
}};

}  // namespace

const Scene& scene(int number) {
    if (number < kFirstScene || number > kLastScene)
        throw std::out_of_range("no scene " + std::to_string(number));
    return kScenes[std::size_t(number - kFirstScene)];
}

}  // namespace show
