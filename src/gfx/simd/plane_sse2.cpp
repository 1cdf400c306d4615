// The sky plane's SSE2 loop: four lookups a step.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include <cstring>

#include "gfx/simd/plane.h"
#include "gfx/types.h"

namespace gfx::simd {

namespace {

inline __m128i texel(const std::uint8_t* texels, std::uint64_t offset) {
    std::int32_t t;
    std::memcpy(&t, texels + offset, 4);
    return _mm_cvtsi32_si128(t);
}

}  // namespace

// Four entries a step: their offsets worked out in one register, the four texels loaded one by
// one and stored together; returns the pixels done.
std::size_t render_sse2(const std::uint32_t* entries, const std::uint8_t* texels,
                        std::uint8_t* destination, std::uint32_t back, std::size_t count) {
    const __m128i back4 = _mm_set1_epi32(int(back));
    const __m128i mask = _mm_set1_epi32(int(Texture::kBytes - 1));
    std::size_t i = 0;
    for (; i + 4 <= count; i += 4) {
        const __m128i e = _mm_loadu_si128(reinterpret_cast<const __m128i*>(entries + i));
        const __m128i offset = _mm_and_si128(_mm_sub_epi32(e, back4), mask);
        const std::uint64_t a = std::uint64_t(_mm_cvtsi128_si64(offset));
        const std::uint64_t b =
            std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(offset, offset)));
        const __m128i low =
            _mm_unpacklo_epi32(texel(texels, a & 0xFFFFFFFF), texel(texels, a >> 32));
        const __m128i high =
            _mm_unpacklo_epi32(texel(texels, b & 0xFFFFFFFF), texel(texels, b >> 32));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(destination + i * 4),
                         _mm_unpacklo_epi64(low, high));
    }
    return i;
}

}  // namespace gfx::simd

#endif
