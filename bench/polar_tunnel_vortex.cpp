// The polar maps, the cylinder tunnel and the triple vortex.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "buffers.h"
#include "fx/polar_maps.h"
#include "fx/tunnel.h"
#include "fx/vortex.h"
#include "gfx/sine_tables.h"
#include "per_pixel.h"

namespace {

using bench_support::per_pixel;
using testing_support::random_buffer;

void BM_PolarPoint(benchmark::State& state) {
    std::int16_t x = -40;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fx::polar_point(x, 17, 500));
        x = std::int16_t(x + 1);
    }
}
BENCHMARK(BM_PolarPoint);

// One field of the distortion grid: the polar bytes of a row of 41 corners, 26 rows, at a level
// (0 the plain loop, 2 AVX2 depths); the angles come from the kept table either way.
void BM_PolarRowBytes(benchmark::State& state) {
    const auto level = base::simd::Level(state.range(0));
    std::int16_t xs[41];
    for (int i = 0; i < 41; ++i) xs[i] = std::int16_t(8 * (14 - i) + 5);
    fx::PolarBytes out[41];
    for (auto _ : state) {
        for (int j = 0; j < 26; ++j)
            fx::detail::polar_row_bytes(level, xs, std::int16_t(8 * (20 - j) - 3), 700, out);
        benchmark::DoNotOptimize(out);
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_PolarRowBytes)->Arg(0)->Arg(2);

void BM_BuildScreenPolarMap(benchmark::State& state) {
    auto map = std::make_unique<fx::ScreenPolarMap>();
    for (auto _ : state) {
        fx::build_screen_polar_map(*map, 100, 60);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_BuildScreenPolarMap)->Unit(benchmark::kMicrosecond);

void BM_BuildLensMap(benchmark::State& state) {
    auto map = std::make_unique<fx::LensMap>();
    for (auto _ : state) {
        fx::build_lens_map(map->bytes, 160, 100, 80, 50, 40, 25);
        benchmark::ClobberMemory();
    }
    per_pixel(state, fx::LensMap::kWidth * fx::LensMap::kHeight);
}
BENCHMARK(BM_BuildLensMap)->Unit(benchmark::kMicrosecond);

void BM_DrawTripleVortex(benchmark::State& state) {
    gfx::init_trig_tables();
    auto texture = random_buffer<gfx::Texture>(6);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    std::uint16_t tick = 0;
    for (auto _ : state) {
        fx::draw_triple_vortex(*screen, *texture, tick++);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawTripleVortex);

void BM_DrawCylinderTunnel(benchmark::State& state) {
    gfx::init_trig_tables();
    auto texture = random_buffer<gfx::Texture>(8);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    std::uint16_t tick = 0;
    for (auto _ : state) {
        fx::draw_cylinder_tunnel(*screen, *texture, std::int16_t(tick), {tick, tick, tick});
        ++tick;
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawCylinderTunnel);

// The tunnel's rays for new angles each call (as the tumbling tunnel aims them), at a level:
// 0 the plain loop, 2 AVX2.
void BM_AimTunnelRays(benchmark::State& state) {
    gfx::init_trig_tables();
    const auto level = base::simd::Level(state.range(0));
    fx::UVShadeGrid grid;
    std::uint16_t tick = 0;
    for (auto _ : state) {
        fx::detail::build_tunnel_grid(level, grid, std::int16_t(tick), {tick, tick, tick});
        ++tick;
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_AimTunnelRays)->Arg(0)->Arg(2);

// The shaded grid mapper on a tumbling tunnel's grid, at a level: 0 plain, 1 SSE2, 2 AVX2.
void BM_DrawTunnelShadeGrid(benchmark::State& state) {
    gfx::init_trig_tables();
    const auto level = base::simd::Level(state.range(0));
    auto texture = random_buffer<gfx::Texture>(8);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    fx::UVShadeGrid grid;
    fx::reference::build_tunnel_grid(grid, 300, {200, 100, 50});
    for (auto _ : state) {
        fx::detail::draw_uv_shade_grid(level, grid, *screen, *texture);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawTunnelShadeGrid)->Arg(0)->Arg(1)->Arg(2);

}  // namespace
