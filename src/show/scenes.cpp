// The order of the scenes.
#include "show/scenes.h"

#include <algorithm>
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
    {"tiles to second picture", clear_tile_screens, scene_13_tiles_to_second_picture,
     Memory::kWhole},
    {"second picture", nullptr, scene_14_second_picture},
    {"dissolve to tunnel", nullptr, scene_15_dissolve_to_tunnel},
    {"straight tunnel", nullptr, scene_16_straight_tunnel},
    {"tumbling tunnel", nullptr, scene_17_tumbling_tunnel},
    {"wipe to grid", nullptr, scene_18_wipe_to_grid},
    {"pulsing grid", nullptr, scene_19_pulsing_grid},
    {"text cloud", scene_20_enter, scene_20_text_cloud, Memory::kWhole, true},
}};

}  // namespace

std::optional<std::uint32_t> estimated_start_tick(int number, const SyncTicks& syncs,
                                                  std::uint32_t growth) {
    if (number < kFirstScene || number > kLastScene) return std::nullopt;
    if (number == kFirstScene) return 0;
    const std::vector<std::uint32_t>& t = syncs.ticks;
    // The sun grows for `growth` ticks after the command that put the count back; two more
    // before it has grown put it back again.
    if (t.size() < 2) return std::nullopt;
    std::size_t reset = 1;  // the second command
    while (reset + 2 < t.size() && t[reset + 2] < t[reset] + growth) reset += 2;
    // How each scene from the second on ends: at the `count`th command after that reset (or at
    // once, if it has come), or `ticks` after it began. The fade lasts 32 ticks, the wipe 513,
    // the dissolves 193, the spinning tiles 112, the second wipe 129.
    struct End {
        std::uint32_t count, ticks;
    };
    constexpr std::array<End, kLastScene - 2> kEnds = {{
        {0, 32},
        {0, 513},
        {3, 0},
        {0, 193},
        {5, 0},
        {0, 193},
        {6, 0},
        {0, 193},
        {7, 0},
        {0, 112},
        {8, 0},
        {0, 112},
        {9, 0},
        {0, 193},
        {10, 0},
        {11, 0},
        {0, 129},
        {12, 0},
    }};
    std::uint32_t start = t[reset] + growth;  // scene 2
    for (int scene = 2; scene < number; ++scene) {
        const End end = kEnds[std::size_t(scene - 2)];
        if (end.count == 0) {
            start += end.ticks;
            continue;
        }
        const std::size_t command = reset + end.count;
        if (command >= t.size()) return std::nullopt;
        start = std::max(start, t[command]);
    }
    // Past what is known, a command not listed might have put the sunrise back.
    if (syncs.until && start >= *syncs.until) return std::nullopt;
    return start;
}

const Scene& scene(int number) {
    if (number < kFirstScene || number > kLastScene)
        throw std::out_of_range("no scene " + std::to_string(number));
    return kScenes[std::size_t(number - kFirstScene)];
}

}  // namespace show
