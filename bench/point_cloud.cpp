// The closing scene's point cloud drawn as sprites.
#include "fx/point_cloud.h"

#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "buffers.h"
#include "fx/sprite.h"
#include "gfx/sine_tables.h"

namespace {

using testing_support::random_buffer;

// The closing scene's cloud: a 100 x 10 text rectangle with every other pixel lit.
void BM_DrawPointSprites(benchmark::State& state) {
    gfx::init_trig_tables();
    auto image = std::make_unique<gfx::Texture>();
    // Odd rows start at x = 1, so the lit pixels form a checkerboard: 50 in each of the 10 rows,
    // 500 in all. The rest of the image stays zero because make_unique value-initialises it.
    for (int y = 0; y < 10; ++y)
        for (int x = (y & 1); x < 100; x += 2) image->at(x, y)[0] = 255;
    auto cloud = std::make_unique<fx::PointCloud>();
    fx::build_point_cloud(image->bytes, 256, 100, 10, -50, -5, 0, 0, *cloud);
    auto sprite = random_buffer<gfx::Texture>(9);
    auto frame = std::make_unique<gfx::ScreenBuffer>();
    fx::SpriteParams params;
    params.pixel_op = fx::PixelOp::kCopyKeyed;
    // The tick turns the cloud about all three angles at once, so the timing averages over many
    // orientations; being 16 bits wide, it wraps from 65535 to 0.
    std::uint16_t tick = 0;
    for (auto _ : state) {
        fx::draw_point_sprites(*cloud, {0, 0, 1400}, {tick, tick, tick}, {}, *sprite, *frame,
                               params);
        ++tick;
        benchmark::ClobberMemory();
    }
    state.counters["points"] = double(cloud->count);
    // A rate that is then inverted gives seconds per point: 1000 calls of 500 points in 1 ms come
    // out as 2 ns.
    state.counters["ns_per_point"] =
        benchmark::Counter(double(state.iterations()) * cloud->count,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_DrawPointSprites);

}  // namespace
