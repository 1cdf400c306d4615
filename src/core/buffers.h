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
//
// The generated textures (gfx::generate_startup_textures), by the scenes that read them:
//   gen_texture[0]  noise and rectangles: the landscape's colours; its grey is height_map (1)
//   gen_texture[1]  noise and bright rectangles, lifted: the sky plane (1), the grid (2, 3)
//   gen_texture[2]  grey sine stripes: the vortex under the photo wall (5 to 7)
//   gen_texture[3]  noise and rectangles: the pulsing grid (18, 19)
//   gen_texture[4]  noise and rectangles: the small tunnel (7 to 9)
//   gen_texture[5]  noise and rectangles: the straight and the tumbling tunnel (15 to 18)
//   gen_texture[6]  noise and rectangles: the lens (9 to 11)
//   gen_texture[7]  grey sine stripes like [2]; no scene reads it
//   gen_texture[8]  noise, rectangles and a blurred white square: the last scene's turning
//                   landscape, colours and heights (20)
//
// The work screens, by what they hold (scene numbers; each scene rewrites what it reads first):
//   work_screen[0]  at start-up the distance map's full polar map; then the picture a
//                   transition leaves: the sunrise (1, 2: scene 1 keeps its blurred frame
//                   there), the kaleidoscope (3 to 5), the photo wall (7), the small tunnel (9),
//                   the lens (11), the second picture (15), the tumbling tunnel (18)
//   work_screen[1]  the picture a transition brings: the grid (2), the photo wall (5), the small
//                   tunnel (7), the lens (9), the straight tunnel (15), the pulsing grid (18);
//                   the old picture's tiles (11, 13)
//   work_screen[2]  the glow that steers the sunrise's blur, drawn at start-up (1); the new
//                   picture's tiles (11, 13)
//   work_screen[3]  the first picture (11 to 13)
//   work_screen[4..7]  the photo wall's echo ring (5 to 7, show::EchoRing); the ring's newest
//                   screen then holds the second picture (13)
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
    std::array<gfx::ScreenBuffer*, 8> work_screen{};
    std::uint8_t* distance_map = nullptr;
};

// Allocates every buffer of Buffers in its order; on failure the start-up ends with
// "    \xFE Allocate memory ERROR!!!".
void allocate_buffers(platform::Console& console, Buffers& buffers);

}  // namespace core
