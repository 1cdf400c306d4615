// Start-up cost: the sine tables and the whole asset preparation, against the memcpy yardstick.
#include "core/assets.h"

#include <benchmark/benchmark.h>

#include "core/buffers.h"
#include "fake_platform.h"
#include "gfx/sine_tables.h"

namespace {

void BM_Startup_TrigTablesAndPrepareAssets(benchmark::State& state) {
    static testing_support::FakePlatform machine(SUNRISE_DATA_DIR);
    static core::Buffers buffers;
    static core::Assets assets;
    // Allocated once: a later preparation reuses (and clears) the same slots.
    if (buffers.scratch_texture_a == nullptr) core::allocate_buffers(machine.console, buffers);
    for (auto _ : state) {
        gfx::init_trig_tables();
        gfx::RandomState random;
        core::prepare_assets(machine.platform, buffers, assets, random);
        benchmark::DoNotOptimize(assets.point_count);
    }
    state.SetLabel("sine tables + prepare_assets (files from the page cache)");
}
BENCHMARK(BM_Startup_TrigTablesAndPrepareAssets)->Unit(benchmark::kMillisecond);

}  // namespace
