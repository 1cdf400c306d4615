// The polar maps' AVX2 loop (polar_maps_avx2.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

#include "fx/polar_maps.h"

namespace fx::simd {

// The depths of whole fours of the points (x[i], row), as polar_depth computes them; returns how
// many it did.
std::size_t depth_bytes_avx2(const std::int16_t* x, std::size_t count, double row,
                             std::int16_t depth_constant, PolarBytes* out);

}  // namespace fx::simd
