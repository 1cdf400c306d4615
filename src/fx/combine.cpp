// Whole-screen combines as single streaming passes over the 256000 bytes.
#include "fx/combine.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"

namespace fx {

namespace reference {

// The arithmetic runs in int, so a sum of up to 510 can be clamped before it is narrowed to a
// byte. Each step reads and writes index i alone, which lets source and destination be the same
// buffer.
void combine_screens(CombineMode mode, const gfx::ScreenBuffer& source,
                     gfx::ScreenBuffer& destination, std::uint8_t combine_bias) {
    const std::uint8_t* s = source.bytes.data();
    std::uint8_t* d = destination.bytes.data();
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes; ++i) {
        switch (mode) {
            case CombineMode::kCopy:
                d[i] = s[i];
                break;
            case CombineMode::kAdd:
                d[i] = std::uint8_t(std::min(255, d[i] + s[i]));
                break;
            case CombineMode::kAddAboveBias:
                // The difference is signed, so a source byte below the bias adds nothing and never
                // darkens the destination. With bias 64, s = 50 adds 0, while s = 100 adds 36 and
                // takes d = 240 to 276, stored as 255.
                d[i] = std::uint8_t(std::min(255, d[i] + std::max(0, s[i] - combine_bias)));
                break;
            default:
                // Reached on the first byte, before any write.
                return;
        }
    }
}

}  // namespace reference

void combine_screens(CombineMode mode, const gfx::ScreenBuffer& source,
                     gfx::ScreenBuffer& destination, std::uint8_t combine_bias) {
#if SUNRISE_SIMD_SSE2
    const auto* s = reinterpret_cast<const __m128i*>(source.bytes.data());
    auto* d = reinterpret_cast<__m128i*>(destination.bytes.data());
    constexpr std::size_t kVectors = gfx::ScreenBuffer::kBytes / 16;
    // The loops have no tail and use aligned loads and stores: a size that is not a multiple of 16
    // would leave its last bytes uncombined, and a misaligned buffer would fault.
    static_assert(gfx::ScreenBuffer::kBytes % 16 == 0 && alignof(gfx::ScreenBuffer) >= 16);
    switch (mode) {
        case CombineMode::kCopy:
            // Source and destination may be the same buffer; memmove keeps that harmless.
            std::memmove(destination.bytes.data(), source.bytes.data(), gfx::ScreenBuffer::kBytes);
            return;
        case CombineMode::kAdd:
            for (std::size_t i = 0; i < kVectors; ++i)
                _mm_store_si128(d + i, _mm_adds_epu8(_mm_load_si128(d + i), _mm_load_si128(s + i)));
            return;
        case CombineMode::kAddAboveBias: {
            // The cast only satisfies the intrinsic's signed parameter; the unsigned subtraction
            // below reads the same bits, so a bias of 200 still counts as 200.
            const __m128i bias = _mm_set1_epi8(char(combine_bias));
            for (std::size_t i = 0; i < kVectors; ++i)
                _mm_store_si128(d + i, _mm_adds_epu8(_mm_load_si128(d + i),
                                                     _mm_subs_epu8(_mm_load_si128(s + i), bias)));
            return;
        }
        default:
            return;
    }
#else
    reference::combine_screens(mode, source, destination, combine_bias);
#endif
}

}  // namespace fx
