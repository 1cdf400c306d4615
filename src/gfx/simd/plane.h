// The sky plane's SSE2 loop (plane_sse2.cpp).
#pragma once

#include <cstddef>
#include <cstdint>

namespace gfx::simd {

// The first pixels of the plane's lookups, four entries a step; returns the pixels done.
std::size_t render_sse2(const std::uint32_t* entries, const std::uint8_t* texels,
                        std::uint8_t* destination, std::uint32_t back, std::size_t count);

}  // namespace gfx::simd
