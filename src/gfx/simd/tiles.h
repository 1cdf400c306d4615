// The colour runs' AVX2 loop (tiles_avx2.cpp).
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>

namespace gfx::simd {

// The first bytes of a run of `bytes` at d with the pattern p (four pixels) added or subtracted
// with saturation, eight pixels a step; returns how many it did.
std::size_t add_colour_run_avx2(std::uint8_t* d, std::size_t bytes,
                                const std::array<std::uint8_t, 16>& p);
std::size_t subtract_colour_run_avx2(std::uint8_t* d, std::size_t bytes,
                                     const std::array<std::uint8_t, 16>& p);

}  // namespace gfx::simd
