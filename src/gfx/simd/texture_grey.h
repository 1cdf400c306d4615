// The grey conversion's vector loops, one file per instruction level (texture_grey_sse2.cpp,
// texture_grey_avx2.cpp).
#pragma once

#include <cstdint>

namespace gfx::simd {

// The grey of each of the texture's pixels at src into the map at out, sixteen (thirty-two) a step.
void to_grey_sse2(const std::uint8_t* src, std::uint8_t* out);
void to_grey_avx2(const std::uint8_t* src, std::uint8_t* out);

}  // namespace gfx::simd
