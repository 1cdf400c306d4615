// Every work buffer of the show, allocated once at start-up, zero-filled, alive until the end.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "fx/point_cloud.h"
#include "fx/polar_maps.h"
#include "gfx/plane.h"
#include "gfx/types.h"
#include "platform/platform.h"

namespace core {

// Sizes of the blocks that have no type of their own.
inline constexpr std::size_t kDistortionGridBytes = 2132;  // 41 x 26 (u, v) pairs
inline constexpr std::size_t kDistanceMapBytes = 64000;    // one byte per screen pixel

// In the order of the fields is the order of allocation. The blocks no scene reads (a second
// point list, a second plane table, two full-screen polar maps, work screens 8 and 9) are not
// allocated.
struct Buffers {
    gfx::Texture* scratch_texture_a = nullptr;
    gfx::Texture* scratch_texture_b = nullptr;
    std::array<gfx::Texture*, 9> gen_texture{};
    fx::PointCloud* point_list = nullptr;
    gfx::ByteMap* height_map = nullptr;
    gfx::PlaneTable* plane_table = nullptr;
    fx::SmallPolarMap* small_polar_map = nullptr;
    fx::LensMap* lens_map = nullptr;
    gfx::Texture* title_texture = nullptr;
    std::uint8_t* distortion_grid = nullptr;
    std::array<gfx::ScreenBuffer*, 8> work_screen{};  // [4..7] start as the echo ring
    std::uint8_t* distance_map = nullptr;
};

// Allocates every buffer of Buffers in its order; on failure the start-up ends with
// "    \xFE Allocate memory ERROR!!!".
void allocate_buffers(platform::Console& console, Buffers& buffers);

}  // namespace core
