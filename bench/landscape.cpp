// The voxel landscape of the opening scene beside its reference loop.
#include "fx/landscape.h"

#include <benchmark/benchmark.h>

#include <memory>

#include "buffers.h"
#include "gfx/texture_blur.h"
#include "per_pixel.h"

namespace {

using bench_support::per_pixel;
using testing_support::random_buffer;

// The opening scene: a smooth generated height field, base height 160, 128 rows; per pixel of
// the screen.
template <bool Reference>
void BM_VoxelLandscape(benchmark::State& state) {
    auto colours = random_buffer<gfx::Texture>(12);
    gfx::blur_texture(*colours, *colours, 8);
    auto heights = std::make_unique<gfx::ByteMap>();
    for (int i = 0; i < 65536; ++i) {
        const std::uint8_t* p = colours->bytes.data() + i * 4;
        heights->bytes[i] = std::uint8_t((p[0] + p[1] + p[2]) / 3);
    }
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    std::uint16_t position = 0;
    for (auto _ : state) {
        fx::LandscapeParams p{position++, 160, 128};
        if (Reference)
            fx::reference::draw_voxel_landscape(*screen, *heights, *colours, p, gfx::Projection{});
        else
            fx::draw_voxel_landscape(*screen, *heights, *colours, p, gfx::Projection{});
        benchmark::ClobberMemory();
    }
    per_pixel(state, 64000);
}
BENCHMARK(BM_VoxelLandscape<false>)->Name("BM_VoxelLandscape");
BENCHMARK(BM_VoxelLandscape<true>)->Name("BM_VoxelLandscape_Reference");

}  // namespace
