// The colour runs' AVX2 loop: eight pixels a step with saturating byte arithmetic.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "gfx/simd/tiles.h"

// Adds or subtracts a 16-byte pattern along a run, clamping each byte at 255 or 0. Both entry
// points share one loop, with the operation fixed at compile time.
SUNRISE_AVX2_BEGIN

namespace gfx::simd {

namespace {

template <bool kAdd>
std::size_t colour_run(std::uint8_t* d, std::size_t bytes, const std::array<std::uint8_t, 16>& p) {
    const __m128i p4 = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p.data()));
    // The pattern fills both halves, so it stays in phase from step to step.
    const __m256i p8 = _mm256_broadcastsi128_si256(p4);
    std::size_t i = 0;
    // Whole 32-byte steps only: of 70 bytes it does 64 and leaves 6 untouched.
    for (; i + 32 <= bytes; i += 32) {
        auto* at = reinterpret_cast<__m256i*>(d + i);
        const __m256i v = _mm256_loadu_si256(at);
        _mm256_storeu_si256(at, kAdd ? _mm256_adds_epu8(v, p8) : _mm256_subs_epu8(v, p8));
    }
    return i;
}

}  // namespace

std::size_t add_colour_run_avx2(std::uint8_t* d, std::size_t bytes,
                                const std::array<std::uint8_t, 16>& p) {
    return colour_run<true>(d, bytes, p);
}

std::size_t subtract_colour_run_avx2(std::uint8_t* d, std::size_t bytes,
                                     const std::array<std::uint8_t, 16>& p) {
    return colour_run<false>(d, bytes, p);
}

}  // namespace gfx::simd

SUNRISE_AVX2_END

#endif
