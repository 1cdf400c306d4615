// Whole-screen combines as single streaming passes over the 256000 bytes.
#include "fx/combine.h"

#include <algorithm>
#include <cstring>
#include <utility>

#include "base/simd.h"

namespace fx {

namespace reference {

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
                d[i] = std::uint8_t(std::min(255, d[i] + std::max(0, s[i] - combine_bias)));
                break;
            default:
                return;
        }
    }
}

void add_screens_above_biases(const BiasedScreen* sources, int count,
                              gfx::ScreenBuffer& destination, AddOnto onto) {
    for (int k = 0; k < count; ++k) {
        if (k == 0 && onto == AddOnto::kFromFirst)
            reference::combine_screens(CombineMode::kCopy, *sources[0].screen, destination, 0);
        else
            reference::combine_screens(CombineMode::kAddAboveBias, *sources[k].screen, destination,
                                       sources[k].bias);
    }
}

}  // namespace reference

namespace {

using base::simd::Level;

// At most this many sources in one pass; more are added in further passes.
constexpr int kMaxSources = 8;

// The pass itself, for sources none of which is the destination. First: the destination's own
// bytes are not read (kFromFirst).
void add_pass_portable(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first) {
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes; ++i) {
        unsigned v = from_first ? sources[0].screen->bytes[i] : d[i];
        for (int k = from_first ? 1 : 0; k < count; ++k) {
            const int s = sources[k].screen->bytes[i] - sources[k].bias;
            v = std::min(255u, v + unsigned(std::max(0, s)));
        }
        d[i] = std::uint8_t(v);
    }
}

#if SUNRISE_SIMD_SSE2
// The pass with the number of sources known when compiling, so that their pointers and biases
// stay in registers (WebAssembly keeps arrays of them in memory and reads them every step).
template <int Count>
void add_pass_sse2_of(const BiasedScreen* sources, std::uint8_t* d, bool from_first) {
    const __m128i* src[Count];
    __m128i bias[Count];
    for (int k = 0; k < Count; ++k) {
        src[k] = reinterpret_cast<const __m128i*>(sources[k].screen->bytes.data());
        bias[k] = _mm_set1_epi8(char(sources[k].bias));
    }
    auto* out = reinterpret_cast<__m128i*>(d);
    const int first = from_first ? 1 : 0;
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes / 16; ++i) {
        __m128i v = from_first ? _mm_load_si128(src[0] + i) : _mm_load_si128(out + i);
        for (int k = first; k < Count; ++k)
            v = _mm_adds_epu8(v, _mm_subs_epu8(_mm_load_si128(src[k] + i), bias[k]));
        _mm_store_si128(out + i, v);
    }
}

template <int... Counts>
void add_pass_sse2_in(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first,
                      std::integer_sequence<int, Counts...>) {
    (void)((count == Counts + 1 ? (add_pass_sse2_of<Counts + 1>(sources, d, from_first), true)
                                : false) ||
           ...);
}

void add_pass_sse2(const BiasedScreen* sources, int count, std::uint8_t* d, bool from_first) {
    add_pass_sse2_in(sources, count, d, from_first, std::make_integer_sequence<int, kMaxSources>{});
}
#endif

#if SUNRISE_SIMD_AVX2
SUNRISE_TARGET_AVX2 void add_pass_avx2(const BiasedScreen* sources, int count, std::uint8_t* d,
                                       bool from_first) {
    static_assert(gfx::ScreenBuffer::kBytes % 32 == 0 && alignof(gfx::ScreenBuffer) >= 32);
    const __m256i* src[kMaxSources];
    __m256i bias[kMaxSources];
    for (int k = 0; k < count; ++k) {
        src[k] = reinterpret_cast<const __m256i*>(sources[k].screen->bytes.data());
        bias[k] = _mm256_set1_epi8(char(sources[k].bias));
    }
    auto* out = reinterpret_cast<__m256i*>(d);
    const int first = from_first ? 1 : 0;
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes / 32; ++i) {
        __m256i v = from_first ? _mm256_load_si256(src[0] + i) : _mm256_load_si256(out + i);
        for (int k = first; k < count; ++k)
            v = _mm256_adds_epu8(v, _mm256_subs_epu8(_mm256_load_si256(src[k] + i), bias[k]));
        _mm256_store_si256(out + i, v);
    }
}
#endif

using AddPass = void (*)(const BiasedScreen*, int, std::uint8_t*, bool);

AddPass add_pass(Level level) {
#if SUNRISE_SIMD_AVX2
    if (level >= Level::kAvx2) return add_pass_avx2;
#endif
#if SUNRISE_SIMD_SSE2
    if (level >= Level::kSse2) return add_pass_sse2;
#endif
    (void)level;
    return add_pass_portable;
}

void add_screens_at(Level level, const BiasedScreen* sources, int count,
                    gfx::ScreenBuffer& destination, AddOnto onto) {
    for (int k = 0; k < count; ++k)
        if (sources[k].screen == &destination) {
            // A source read after the destination has changed: the calls one by one.
            return reference::add_screens_above_biases(sources, count, destination, onto);
        }
    const AddPass pass = add_pass(level);
    bool from_first = onto == AddOnto::kFromFirst;
    while (count > 0) {
        const int n = std::min(count, kMaxSources);
        pass(sources, n, destination.bytes.data(), from_first);
        sources += n, count -= n, from_first = false;
    }
}

}  // namespace

void add_screens_above_biases(const BiasedScreen* sources, int count,
                              gfx::ScreenBuffer& destination, AddOnto onto) {
    add_screens_at(base::simd::best_level(), sources, count, destination, onto);
}

namespace detail {
void add_screens_above_biases(base::simd::Level level, const BiasedScreen* sources, int count,
                              gfx::ScreenBuffer& destination, AddOnto onto) {
    add_screens_at(std::min(level, base::simd::best_level()), sources, count, destination, onto);
}
}  // namespace detail

void combine_screens(CombineMode mode, const gfx::ScreenBuffer& source,
                     gfx::ScreenBuffer& destination, std::uint8_t combine_bias) {
#if SUNRISE_SIMD_SSE2
    const auto* s = reinterpret_cast<const __m128i*>(source.bytes.data());
    auto* d = reinterpret_cast<__m128i*>(destination.bytes.data());
    constexpr std::size_t kVectors = gfx::ScreenBuffer::kBytes / 16;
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
