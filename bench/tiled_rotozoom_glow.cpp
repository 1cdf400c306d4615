// The tiled rotozoom and the radial glow.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <memory>

#include "buffers.h"
#include "fx/glow.h"
#include "fx/tiled_rotozoom.h"
#include "gfx/sine_tables.h"
#include "per_pixel.h"

namespace {

using bench_support::per_pixel;
using testing_support::random_buffer;

void BM_TiledRotozoom(benchmark::State& state) {
    gfx::init_trig_tables();
    auto source = random_buffer<gfx::ScreenBuffer>(7);
    auto destination = std::make_unique<gfx::ScreenBuffer>();
    // Being 8 bits wide, the angle wraps after 256 calls, so a long run averages evenly over the
    // same set of angles.
    std::uint8_t angle = 0;
    for (auto _ : state) {
        fx::draw_tiled_rotozoom(*source, *destination, angle++, 12);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_TiledRotozoom);

// The screen starts zeroed and is not cleared between calls, so each call after the first draws
// over what the one before left. The time is divided by the whole screen's pixels, however many
// the glow touches.
void BM_DrawRadialGlow(benchmark::State& state) {
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        fx::draw_radial_glow(*screen, 60, 170, 12, 255, 255, 255);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DrawRadialGlow);

}  // namespace
