// The whole-screen combines' SSE2 loops: sixteen bytes a step.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include <cstring>

#include "base/simd/lanes.h"
#include "fx/simd/combine.h"
#include "fx/simd/combine_kernels.h"

namespace fx::simd {

// The count may be at most kMaxSources, the size of the kernel's tables; a count of 0 writes
// nothing.
void add_pass_sse2(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first) {
    add_pass<base::simd::Sse2Lanes>(sources, count, d, from_first);
}

void combine_screens_sse2(CombineMode mode, const gfx::ScreenBuffer& source,
                          gfx::ScreenBuffer& destination, std::uint8_t combine_bias) {
    const auto* s = reinterpret_cast<const __m128i*>(source.bytes.data());
    auto* d = reinterpret_cast<__m128i*>(destination.bytes.data());
    constexpr std::size_t kVectors = gfx::ScreenBuffer::kBytes / 16;
    // The loops have no tail for leftover bytes, and their aligned loads and stores fault on an
    // address that is not a multiple of 16.
    static_assert(gfx::ScreenBuffer::kBytes % 16 == 0 && alignof(gfx::ScreenBuffer) >= 16);
    switch (mode) {
        case CombineMode::kCopy:
            // Source and destination may be the same buffer; memmove keeps that harmless.
            std::memmove(destination.bytes.data(), source.bytes.data(), gfx::ScreenBuffer::kBytes);
            return;
        case CombineMode::kAdd:
            // Sums saturate per byte, the fourth of each pixel included: 200 + 100 gives 255, not
            // 44.
            for (std::size_t i = 0; i < kVectors; ++i)
                _mm_store_si128(d + i, _mm_adds_epu8(_mm_load_si128(d + i), _mm_load_si128(s + i)));
            return;
        case CombineMode::kAddAboveBias: {
            const __m128i bias = _mm_set1_epi8(char(combine_bias));
            // The subtraction stops at 0, so a source byte at or below the bias adds nothing: with
            // bias 16, 10 adds 0 and 50 adds 34.
            for (std::size_t i = 0; i < kVectors; ++i)
                _mm_store_si128(d + i, _mm_adds_epu8(_mm_load_si128(d + i),
                                                     _mm_subs_epu8(_mm_load_si128(s + i), bias)));
            return;
        }
        // A mode without a case leaves the destination as it was.
        default:
            return;
    }
}

}  // namespace fx::simd

#endif
