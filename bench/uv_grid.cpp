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

}  // namespace
