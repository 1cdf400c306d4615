// The yardstick every benchmark is read against: a memcpy of one ScreenBuffer in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>

#include "gfx/types.h"

namespace {

void BM_Yardstick_MemcpyScreenBuffer(benchmark::State& state) {
    auto src = std::make_unique<gfx::ScreenBuffer>();
    auto dst = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        std::memcpy(dst->bytes.data(), src->bytes.data(), gfx::ScreenBuffer::kBytes);
        benchmark::DoNotOptimize(dst->bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * gfx::ScreenBuffer::kBytes);
    state.counters["ns_per_pixel"] =
        benchmark::Counter(double(state.iterations()) * gfx::ScreenBuffer::kPixels,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BM_Yardstick_MemcpyScreenBuffer);

}  // namespace
