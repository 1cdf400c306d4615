// The window's sharp scaling at scales 1, 3 and 5 (windows of 320 x 240 times the scale, the
// 4:3 picture), next to its plain loop and to a memcpy of the same shown bytes in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "host/native/sharp_scale.h"

namespace {

constexpr int kWidth = 320, kHeight = 200;

const std::vector<std::uint8_t>& picture() {
    static const std::vector<std::uint8_t> bytes = [] {
        std::vector<std::uint8_t> b(std::size_t(kWidth) * kHeight * 4);
        std::mt19937 rng(11);
        for (auto& v : b) v = std::uint8_t(rng());
        return b;
    }();
    return bytes;
}

struct Shown {
    int width, height;
    std::size_t bytes() const { return std::size_t(width) * height * 4; }
};

Shown shown_at(int scale) {
    return {kWidth * scale, 240 * scale};
}

void report(benchmark::State& state, const Shown& shown) {
    state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(shown.bytes()));
    state.SetLabel(std::to_string(shown.width) + "x" + std::to_string(shown.height));
}

// Arg: the scale (3 is the window's default on a 1280 x 1024 desktop).
void BM_WindowScale(benchmark::State& state) {
    const Shown shown = shown_at(int(state.range(0)));
    std::vector<std::uint8_t> out(shown.bytes());
    host::SharpScaler scaler;
    scaler.prepare(kWidth, kHeight, shown.width, shown.height);
    for (auto _ : state) {
        scaler.scale(picture().data(), out.data(), std::size_t(shown.width) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, shown);
}
BENCHMARK(BM_WindowScale)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

void BM_WindowScaleReference(benchmark::State& state) {
    const Shown shown = shown_at(int(state.range(0)));
    std::vector<std::uint8_t> out(shown.bytes());
    for (auto _ : state) {
        host::reference::sharp_scale(picture().data(), kWidth, kHeight, shown.width, shown.height,
                                     out.data(), std::size_t(shown.width) * 4);
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, shown);
}
BENCHMARK(BM_WindowScaleReference)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

// The yardstick: the shown bytes copied once.
void BM_WindowScaleYardstick_Memcpy(benchmark::State& state) {
    const Shown shown = shown_at(int(state.range(0)));
    std::vector<std::uint8_t> from(shown.bytes(), 1), out(shown.bytes());
    for (auto _ : state) {
        std::memcpy(out.data(), from.data(), out.size());
        benchmark::DoNotOptimize(out.data());
        benchmark::ClobberMemory();
    }
    report(state, shown);
}
BENCHMARK(BM_WindowScaleYardstick_Memcpy)->Arg(1)->Arg(3)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
