// Timings of the second effects family: maps, grid mapper, tunnel, vortex, combines, blends.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>
#include <random>

#include "fx/blend.h"
#include "fx/combine.h"
#include "fx/glow.h"
#include "fx/point_cloud.h"
#include "fx/polar_maps.h"
#include "fx/tiled_rotozoom.h"
#include "fx/tunnel.h"
#include "fx/uv_grid.h"
#include "fx/vortex.h"
#include "gfx/sine_tables.h"
#include "gfx/types.h"

namespace {

// Keeps the low byte of each random number; the same seed gives the same contents, which lets a
// benchmark and its reference twin work on equal data.
template <typename T>
std::unique_ptr<T> random_buffer(std::uint32_t seed) {
    auto buffer = std::make_unique<T>();
    std::mt19937 rng(seed);
    for (auto& b : buffer->bytes) b = std::uint8_t(rng());
    return buffer;
}

// Time per pixel of the 320 x 200 screen, next to the time per call that the library reports.
void per_pixel(benchmark::State& state, std::size_t pixels = gfx::ScreenBuffer::kPixels) {
    // The flags turn the pixel total into a rate over the elapsed time and then invert it, giving
    // the time for one pixel.
    state.counters["ns_per_pixel"] =
        benchmark::Counter(double(state.iterations()) * pixels,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// A smooth grid like the scenes build: neighbouring corners a few texels apart.
template <typename Grid>
std::unique_ptr<Grid> smooth_grid() {
    auto grid = std::make_unique<Grid>();
    for (int j = 0; j < Grid::kRows; ++j)
        for (int i = 0; i < Grid::kColumns; ++i) {
            std::uint8_t* e = grid->entry(i, j);
            // Going right moves this coordinate by 7, going down by 3. Entry (3, 2) gets 21 + 6 =
            // 27.
            e[0] = std::uint8_t(i * 7 + j * 3);
            // This can be negative before the cast and then wraps modulo 256: entry (1, 0) is -2
            // and becomes 254.
            e[1] = std::uint8_t(j * 9 - i * 2);
            // Only grids with three bytes per entry have this one; with two, the write would land
            // in the next entry. The values run from 40 to 139.
            if constexpr (Grid::kEntryBytes == 3) e[2] = std::uint8_t(40 + (i + j) % 100);
        }
    return grid;
}

// Grid and texture are prepared once, so each iteration draws the same picture over the previous
// one.
void BM_DrawUVGrid(benchmark::State& state) {
    auto grid = smooth_grid<fx::UVGrid>();
    auto texture = random_buffer<gfx::Texture>(1);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        fx::draw_uv_grid(*grid, *screen, *texture);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawUVGrid);

// Builds the same grid and the same seed 1 texture as the benchmark above, so the two times differ
// only by the implementation.
void BM_DrawUVGridReference(benchmark::State& state) {
    auto grid = smooth_grid<fx::UVGrid>();
    auto texture = random_buffer<gfx::Texture>(1);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        fx::reference::draw_uv_grid(*grid, *screen, *texture);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawUVGridReference);

void BM_DrawUVShadeGrid(benchmark::State& state) {
    auto grid = smooth_grid<fx::UVShadeGrid>();
    auto texture = random_buffer<gfx::Texture>(1);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        fx::draw_uv_shade_grid(*grid, *screen, *texture);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawUVShadeGrid);

// Must keep the inputs of its twin above, or the two times can no longer be compared.
void BM_DrawUVShadeGridReference(benchmark::State& state) {
    auto grid = smooth_grid<fx::UVShadeGrid>();
    auto texture = random_buffer<gfx::Texture>(1);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        fx::reference::draw_uv_shade_grid(*grid, *screen, *texture);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawUVShadeGridReference);

void BM_CombineScreens(benchmark::State& state) {
    const auto mode = fx::CombineMode(state.range(0));
    auto source = random_buffer<gfx::ScreenBuffer>(2);
    // Never refilled, so with an adding mode each call starts from the sums of the one before.
    auto destination = random_buffer<gfx::ScreenBuffer>(3);
    for (auto _ : state) {
        fx::combine_screens(mode, *source, *destination, 20);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_CombineScreens)->Arg(0)->Arg(2)->Arg(6);

// The seeds, the bias of 20 and the registered modes repeat those of the benchmark above; change
// them together.
void BM_CombineScreensReference(benchmark::State& state) {
    const auto mode = fx::CombineMode(state.range(0));
    auto source = random_buffer<gfx::ScreenBuffer>(2);
    auto destination = random_buffer<gfx::ScreenBuffer>(3);
    for (auto _ : state) {
        fx::reference::combine_screens(mode, *source, *destination, 20);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_CombineScreensReference)->Arg(0)->Arg(2)->Arg(6);

// Here the test of the flag is resolved at compile time, so each instance contains only one of the
// two calls.
template <bool Reference>
void BM_Crossfade(benchmark::State& state) {
    auto a = random_buffer<gfx::ScreenBuffer>(4);
    auto b = random_buffer<gfx::ScreenBuffer>(5);
    auto d = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        if constexpr (Reference)
            fx::reference::crossfade(100, *a, *b, *d);
        else
            fx::crossfade(100, *a, *b, *d);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_Crossfade<false>)->Name("BM_Crossfade");
BENCHMARK(BM_Crossfade<true>)->Name("BM_CrossfadeReference");

// Both variants blend the same seeded pair into a separate buffer, so the inputs stay free of
// earlier output.
template <bool Reference>
void BM_MaskBlend(benchmark::State& state) {
    auto a = random_buffer<gfx::ScreenBuffer>(4);
    auto b = random_buffer<gfx::ScreenBuffer>(5);
    auto d = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        if constexpr (Reference)
            fx::reference::mask_blend(*a, *b, *d, 0, 0);
        else
            fx::mask_blend(*a, *b, *d, 0, 0);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_MaskBlend<false>)->Name("BM_MaskBlend");
BENCHMARK(BM_MaskBlend<true>)->Name("BM_MaskBlendReference");

// Times a single point, so it reports no time per pixel. Changing x on every call keeps the
// compiler from computing one constant result in advance.
void BM_PolarPoint(benchmark::State& state) {
    std::int16_t x = -40;
    for (auto _ : state) {
        benchmark::DoNotOptimize(fx::polar_point(x, 17, 500));
        // Wraps from 32767 to -32768, so a long run covers negative, zero and positive x.
        x = std::int16_t(x + 1);
    }
}
BENCHMARK(BM_PolarPoint);

// Rebuilds the whole map in the same buffer with a fixed centre, so every iteration repeats the
// same work.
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
    // The lens map has dimensions of its own, so its pixel count replaces the default of a full
    // screen.
    per_pixel(state, fx::LensMap::kWidth * fx::LensMap::kHeight);
}
BENCHMARK(BM_BuildLensMap)->Unit(benchmark::kMicrosecond);

void BM_DrawTripleVortex(benchmark::State& state) {
    // Filled here, outside the timed loop, because a filter can run this benchmark alone and no
    // other one may have filled the tables before.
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

void BM_TiledRotozoom(benchmark::State& state) {
    gfx::init_trig_tables();
    auto source = random_buffer<gfx::ScreenBuffer>(7);
    auto destination = std::make_unique<gfx::ScreenBuffer>();
    // Eight bits wide, so the angle returns to 0 after 256 frames and a long run averages over all
    // its values.
    std::uint8_t angle = 0;
    for (auto _ : state) {
        fx::draw_tiled_rotozoom(*source, *destination, angle++, 12);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_TiledRotozoom);

void BM_DrawRadialGlow(benchmark::State& state) {
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    // The screen is not cleared in between, so each glow is drawn over the result of the last.
    for (auto _ : state) {
        fx::draw_radial_glow(*screen, 60, 170, 12, 255, 255, 255);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawRadialGlow);

void BM_DrawCylinderTunnel(benchmark::State& state) {
    gfx::init_trig_tables();
    auto texture = random_buffer<gfx::Texture>(8);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    std::uint16_t tick = 0;
    for (auto _ : state) {
        // One counter drives the movement and all three angles. From 32768 on the cast makes the
        // first negative: 40000 becomes -25536.
        fx::draw_cylinder_tunnel(*screen, *texture, std::int16_t(tick), {tick, tick, tick});
        ++tick;
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawCylinderTunnel);

// The closing scene's cloud: a 100 x 10 text rectangle with every other pixel lit.
void BM_DrawPointSprites(benchmark::State& state) {
    gfx::init_trig_tables();
    auto image = std::make_unique<gfx::Texture>();
    // Odd rows start one pixel further right, which gives a checkerboard: 50 lit pixels in each of
    // 10 rows, 500 in all. Only the first byte of a pixel is set.
    for (int y = 0; y < 10; ++y)
        for (int x = (y & 1); x < 100; x += 2) image->at(x, y)[0] = 255;
    auto cloud = std::make_unique<fx::PointCloud>();
    // The picture lies in a texture 256 pixels wide, of which 100 x 10 are used; -50 and -5 are
    // minus half of that size.
    fx::build_point_cloud(image->bytes, 256, 100, 10, -50, -5, 0, 0, *cloud);
    auto sprite = random_buffer<gfx::Texture>(9);
    auto frame = std::make_unique<gfx::ScreenBuffer>();
    fx::SpriteParams params;
    params.pixel_op = fx::PixelOp::kCopyKeyed;
    std::uint16_t tick = 0;
    for (auto _ : state) {
        fx::draw_point_sprites(*cloud, {0, 0, 1400}, {tick, tick, tick}, {}, *sprite, *frame,
                               params);
        ++tick;
        benchmark::ClobberMemory();
    }
    state.counters["points"] = double(cloud->count);
    // Divides by the points in the cloud instead of screen pixels. The count is read from the
    // built cloud, so the figure follows the picture above if that changes.
    state.counters["ns_per_point"] =
        benchmark::Counter(double(state.iterations()) * cloud->count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawPointSprites);

}  // namespace
