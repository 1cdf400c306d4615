// The whole-screen combines, the cross-fade and the mask blend beside their reference loops.
#include <benchmark/benchmark.h>

#include <memory>

#include "buffers.h"
#include "fx/blend.h"
#include "fx/combine.h"
#include "per_pixel.h"

namespace {

using bench_support::per_pixel;
using testing_support::random_buffer;

// Argument 0: the mode (copy, add, add above the bias 20).
template <bool Reference>
void BM_CombineScreens(benchmark::State& state) {
    const auto mode = fx::CombineMode(state.range(0));
    auto source = random_buffer<gfx::ScreenBuffer>(2);
    auto destination = random_buffer<gfx::ScreenBuffer>(3);
    for (auto _ : state) {
        if constexpr (Reference)
            fx::reference::combine_screens(mode, *source, *destination, 20);
        else
            fx::combine_screens(mode, *source, *destination, 20);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_CombineScreens<false>)->Name("BM_CombineScreens")->Arg(0)->Arg(2)->Arg(6);
BENCHMARK(BM_CombineScreens<true>)->Name("BM_CombineScreensReference")->Arg(0)->Arg(2)->Arg(6);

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

}  // namespace
