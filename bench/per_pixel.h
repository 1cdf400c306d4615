// The ns_per_pixel counter the effects' benchmarks report beside their time per call.
#pragma once

#include <benchmark/benchmark.h>

#include "gfx/types.h"

namespace bench_support {

// Pixels drawn per call; a whole 320 x 200 screen unless said otherwise.
inline void per_pixel(benchmark::State& state,
                      double pixels_per_call = double(gfx::ScreenBuffer::kPixels)) {
    state.counters["ns_per_pixel"] =
        benchmark::Counter(double(state.iterations()) * pixels_per_call,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

}  // namespace bench_support
