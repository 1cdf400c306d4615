// The whole-screen combines, the cross-fade and the mask blend beside their reference loops.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>
#include <vector>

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
    // The argument is cast to the enum unchecked, so the values registered below must be valid
    // modes.
    const auto mode = fx::CombineMode(state.range(0));
    auto source = random_buffer<gfx::ScreenBuffer>(2);
    // The destination is not refilled between iterations, so the adding modes work on the sums
    // left by the previous call.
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

// The photo wall's echo: four screens added above the biases 0, 10, 20 and 30, in one pass or
// (Separate) in four.
template <bool Separate>
void BM_AddScreensAboveBiases(benchmark::State& state) {
    // Owns the four screens. The sources below hold plain pointers into them, so this vector has
    // to outlive the loop.
    std::vector<std::unique_ptr<gfx::ScreenBuffer>> echoes;
    for (std::uint32_t seed = 10; seed < 14; ++seed)
        echoes.push_back(random_buffer<gfx::ScreenBuffer>(seed));
    auto destination = random_buffer<gfx::ScreenBuffer>(14);
    // Each echo is paired with its own bias, and both variants read this same list, so they add
    // the same screens in the same order.
    const fx::BiasedScreen sources[] = {
        {echoes[0].get(), 0}, {echoes[1].get(), 10}, {echoes[2].get(), 20}, {echoes[3].get(), 30}};
    for (auto _ : state) {
        if constexpr (Separate) {
            // Four full passes over the destination, one for each echo.
            for (const fx::BiasedScreen& s : sources)
                fx::combine_screens(fx::CombineMode::kAddAboveBias, *s.screen, *destination,
                                    s.bias);
        } else {
            // The 4 must match the length of the sources array, because the pointer carries no
            // size.
            fx::add_screens_above_biases(sources, 4, *destination, fx::AddOnto::kDestination);
        }
        benchmark::ClobberMemory();
    }
    // Called once per iteration in both variants, so the figure is the cost of the whole
    // four-screen echo, not of a single added screen.
    per_pixel(state);
}
BENCHMARK(BM_AddScreensAboveBiases<false>)->Name("BM_AddScreensAboveBiases");
BENCHMARK(BM_AddScreensAboveBiases<true>)->Name("BM_AddScreensAboveBiases_FourCombines");

// Both variants get the same two random screens and the same level of 100, and write to a third
// buffer, so the inputs are not fed by earlier results.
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

// The seeds match those of the cross-fade, so both benchmarks start from the same pair of screens.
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

// The wipe's weights, a ramp along every row of a screen; argument 0: the level (0 portable,
// 1 SSE2, 2 AVX2, capped at what the processor runs).
void BM_RampWeights(benchmark::State& state) {
    auto screen = random_buffer<gfx::ScreenBuffer>(6);
    // On a processor without AVX2, argument 2 falls back to the best level it has, so two rows of
    // the report may then time the same code.
    const auto level = std::min(base::simd::Level(state.range(0)), base::simd::best_level());
    // The version is looked up before the loop, so only the calls through it are timed.
    const auto ramp = fx::detail::kRampWeightsVersions.at(level);
    for (auto _ : state) {
        // One call per row, with values that change from row to row: row 123 passes 123 and 40 +
        // 23 = 63. The row number stays below 256, so the cast loses nothing.
        for (int r = 0; r < gfx::ScreenBuffer::kHeight; ++r)
            ramp(screen->row(r), gfx::ScreenBuffer::kWidth, std::uint8_t(r), 40 + r % 50, 200);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
// Both ends of the range are included, which gives the levels 0, 1 and 2.
BENCHMARK(BM_RampWeights)->DenseRange(0, 2);

// The dissolve's weights from a distance map; argument 0: the level, as above.
void BM_DistanceWeights(benchmark::State& state) {
    auto screen = random_buffer<gfx::ScreenBuffer>(7);
    std::vector<std::uint8_t> distances(gfx::ScreenBuffer::kPixels);
    // Stepping by 7, an odd number, runs through all 256 byte values before repeating, and the
    // second term shifts the pattern by one more on each row of 320. Entry 320 is 2240 + 1 = 2241,
    // stored as 193.
    for (std::size_t i = 0; i < distances.size(); ++i) distances[i] = std::uint8_t(i * 7 + i / 320);
    const auto level = std::min(base::simd::Level(state.range(0)), base::simd::best_level());
    const auto weights = fx::detail::kDistanceWeightsVersions.at(level);
    for (auto _ : state) {
        weights(distances.data(), *screen, -100, false);
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_DistanceWeights)->DenseRange(0, 2);

}  // namespace
