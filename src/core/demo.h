// The demo's own entry: start-up in its fixed order, the show, and the shut-down after Esc.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

#include "fx/point_cloud.h"
#include "fx/polar_maps.h"
#include "gfx/plane.h"
#include "gfx/types.h"

namespace core {

// Sizes of the blocks that have no type of their own.
inline constexpr std::size_t kDistortionGridBytes = 2132;  // 41 x 26 (u, v) pairs
inline constexpr std::size_t kDistanceMapBytes = 64000;    // one byte per screen pixel

// Every work buffer of the show, allocated once at start-up (in the order of the fields),
// zero-filled, alive until the process ends. The blocks no scene reads (a second point list,
// a second plane table, two full-screen polar maps, work screens 8 and 9) are not allocated.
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

// A zero-filled block of size bytes; on failure "    \xFE Allocate memory ERROR!!!" and exit 1.
std::uint8_t* allocate_buffer(std::size_t size);
// Allocates every buffer of Buffers in its order.
void allocate_buffers(Buffers& buffers);

// Runs the start-up, then the show; never returns (Esc leads to shut_down).
[[noreturn]] void demo_main();
// Frame rate, music off, timer off, text mode, the rate line, exit code 0.
[[noreturn]] void shut_down();

}  // namespace core
