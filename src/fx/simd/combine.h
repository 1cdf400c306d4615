// The whole-screen combines' vector loops, one file per instruction level (combine_sse2.cpp,
// combine_avx2.cpp).
#pragma once

#include <cstdint>

#include "fx/combine.h"

namespace fx::simd {

// At most this many sources in one pass of add_screens_above_biases; more go in further passes.
inline constexpr int kMaxSources = 8;

// One pass for sources none of which is the destination; from_first: the destination's own bytes
// are not read (AddOnto::kFromFirst).
void add_pass_sse2(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first);
void add_pass_avx2(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first);

// combine_screens sixteen bytes a step.
void combine_screens_sse2(CombineMode mode, const gfx::ScreenBuffer& source,
                          gfx::ScreenBuffer& destination, std::uint8_t combine_bias);

}  // namespace fx::simd
