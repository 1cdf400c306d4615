// The grid mapper's vector loops, one file per instruction level (uv_grid_sse2.cpp,
// uv_grid_avx2.cpp), and the steps they share.
#pragma once

#include <cstdint>
#include <cstring>

#include "base/simd.h"
#include "fx/uv_grid.h"
#include "gfx/types.h"

namespace fx::simd {

// Block rows [j0, j1) of the grid.
void uv_rows_sse2(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                  int j0, int j1);
void uv_rows_avx2(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture,
                  int j0, int j1);
void uv_shade_rows_sse2(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture, int j0, int j1);
void uv_shade_rows_avx2(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture, int j0, int j1);

// Byte difference read as -128..127, so interpolation goes the short way round (250 to 5 is +11).
inline int short_way(std::uint8_t to, std::uint8_t from) {
    return std::int8_t(std::uint8_t(to - from));
}

#if SUNRISE_SIMD_SSE2
inline __m128i load_texel(const std::uint8_t* texels, std::uint64_t index) {
    std::int32_t t;
    std::memcpy(&t, texels + (index & 0xFFFF) * 4, 4);
    return _mm_cvtsi32_si128(t);
}

// The eight texels of one block row, as two vectors of four pixels.
inline void gather_row(const std::uint8_t* texels, __m128i indices, __m128i& lo, __m128i& hi) {
    const std::uint64_t a = std::uint64_t(_mm_cvtsi128_si64(indices));
    const std::uint64_t b = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(indices, indices)));
    lo = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(load_texel(texels, a), load_texel(texels, a >> 16)),
        _mm_unpacklo_epi32(load_texel(texels, a >> 32), load_texel(texels, a >> 48)));
    hi = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(load_texel(texels, b), load_texel(texels, b >> 16)),
        _mm_unpacklo_epi32(load_texel(texels, b >> 32), load_texel(texels, b >> 48)));
}
#endif

}  // namespace fx::simd
