// Start-up cost: the sine tables and the whole asset preparation, against the memcpy yardstick.
#include "core/assets.h"

#include <benchmark/benchmark.h>

#include "core/demo.h"
#include "gfx/sine_tables.h"
#include "host/data_folder.h"

namespace {

void BM_Startup_TrigTablesAndPrepareAssets(benchmark::State& state) {
    host::set_data_dir(SUNRISE_DATA_DIR);
    static core::Buffers buffers;
    static core::Assets assets;
    // Allocated once: a later preparation reuses (and clears) the same slots.
    if (buffers.scratch_texture_a == nullptr) core::allocate_buffers(buffers);
    for (auto _ : state) {
        gfx::init_trig_tables();
        gfx::RandomState random;
        core::prepare_assets(buffers, assets, random);
        benchmark::DoNotOptimize(assets.point_count);
    }
    state.SetLabel("sine tables + prepare_assets (files from the page cache)");
}
BENCHMARK(BM_Startup_TrigTablesAndPrepareAssets)->Unit(benchmark::kMillisecond);

}  // namespace
