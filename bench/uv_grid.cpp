// The grid mapper, plain and shaded, beside its reference loops.
#include "fx/uv_grid.h"

#include <benchmark/benchmark.h>

#include <memory>

#include "buffers.h"
#include "per_pixel.h"

namespace {

using bench_support::per_pixel;
using testing_support::random_buffer;

// A smooth grid like the scenes build: neighbouring corners a few texels apart.
template <typename Grid>
std::unique_ptr<Grid> smooth_grid() {
    auto grid = std::make_unique<Grid>();
    for (int j = 0; j < Grid::kRows; ++j)
        for (int i = 0; i < Grid::kColumns; ++i) {
            std::uint8_t* e = grid->entry(i, j);
            e[0] = std::uint8_t(i * 7 + j * 3);
            e[1] = std::uint8_t(j * 9 - i * 2);
            if constexpr (Grid::kEntryBytes == 3) e[2] = std::uint8_t(40 + (i + j) % 100);
        }
    return grid;
}

template <bool Reference>
void BM_DrawUVGrid(benchmark::State& state) {
    auto grid = smooth_grid<fx::UVGrid>();
    auto texture = random_buffer<gfx::Texture>(1);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        if constexpr (Reference)
            fx::reference::draw_uv_grid(*grid, *screen, *texture);
        else
            fx::draw_uv_grid(*grid, *screen, *texture);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawUVGrid<false>)->Name("BM_DrawUVGrid");
BENCHMARK(BM_DrawUVGrid<true>)->Name("BM_DrawUVGridReference");

template <bool Reference>
void BM_DrawUVShadeGrid(benchmark::State& state) {
    auto grid = smooth_grid<fx::UVShadeGrid>();
    auto texture = random_buffer<gfx::Texture>(1);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        if constexpr (Reference)
            fx::reference::draw_uv_shade_grid(*grid, *screen, *texture);
        else
            fx::draw_uv_shade_grid(*grid, *screen, *texture);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawUVShadeGrid<false>)->Name("BM_DrawUVShadeGrid");
BENCHMARK(BM_DrawUVShadeGrid<true>)->Name("BM_DrawUVShadeGridReference");

// Both mappers on the smooth grid at a level (1 SSE2, 2 AVX2), to compare the versions in one run.
void BM_DrawUVGridAt(benchmark::State& state) {
    const auto level = base::simd::Level(state.range(0));
    const bool shaded = state.range(1) != 0;
    auto grid = smooth_grid<fx::UVGrid>();
    auto shade_grid = smooth_grid<fx::UVShadeGrid>();
    auto texture = random_buffer<gfx::Texture>(1);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        if (shaded)
            fx::detail::draw_uv_shade_grid(level, *shade_grid, *screen, *texture);
        else
            fx::detail::draw_uv_grid(level, *grid, *screen, *texture);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawUVGridAt)->ArgsProduct({{1, 2}, {0, 1}})->ArgNames({"level", "shaded"});

// The plain grid with its rows of blocks spread over a pool of state.range(0) threads. Pinned to
// one core, more threads only show the cost of handing out the strips.
void BM_DrawUVGrid_Strips(benchmark::State& state) {
    auto grid = smooth_grid<fx::UVGrid>();
    auto texture = random_buffer<gfx::Texture>(1);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    const gfx::Strips strips(int(state.range(0)));
    for (auto _ : state) {
        fx::draw_uv_grid(*grid, *screen, *texture, strips);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawUVGrid_Strips)->Arg(1)->Arg(2)->Arg(4)->Arg(8)->UseRealTime();

}  // namespace
