// Cross-fade and mask blend: truncated high-byte products per colour byte, fourth byte kept.
#include "fx/blend.h"

#include <algorithm>

namespace fx {

namespace {

inline std::uint8_t mix(std::uint8_t a, std::uint8_t b, int w) {
    return std::uint8_t(std::min(255, ((a * w) >> 8) + ((b * (255 - w)) >> 8)));
}

inline int mask_weight(std::uint8_t fourth, std::uint8_t add_bias, std::uint8_t subtract_bias) {
    return std::max(0, std::min(255, fourth + add_bias) - subtract_bias);
}

}  // namespace

namespace reference {

void distance_weights(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                      bool reversed) {
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; ++i) {
        const int d = reversed ? (256 - distance_map[i]) & 0xFF : distance_map[i];
        target.bytes[4 * i + 3] = std::uint8_t(std::clamp(2 * d + offset, 0, 255));
    }
}

void ramp_weights(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end) {
    for (int c = 0; c < count; ++c)
        pixels[4 * c + 3] = std::uint8_t(start + 2 * std::max(0, std::min(c, end) - begin));
}

void crossfade(std::uint8_t weight, const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
               gfx::ScreenBuffer& destination) {
    for (std::size_t p = 0; p < gfx::ScreenBuffer::kBytes; p += 4)
        for (std::size_t c = 0; c < 3; ++c)
            destination.bytes[p + c] = mix(first.bytes[p + c], second.bytes[p + c], weight);
}

void mask_blend(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                gfx::ScreenBuffer& destination, std::uint8_t add_bias, std::uint8_t subtract_bias) {
    for (std::size_t p = 0; p < gfx::ScreenBuffer::kBytes; p += 4) {
        const int w = mask_weight(first.bytes[p + 3], add_bias, subtract_bias);
        for (std::size_t c = 0; c < 3; ++c)
            destination.bytes[p + c] = mix(first.bytes[p + c], second.bytes[p + c], w);
    }
}

}  // namespace reference

namespace {

#if SUNRISE_SIMD_SSE2

// Four pixels at a time; the weights come in as one 16-bit lane per byte.
inline __m128i mix4(__m128i a, __m128i b, __m128i w_lo, __m128i w_hi, __m128i keep) {
    // A byte unpacked above a zero byte is the byte times 256, so the high word of its product
    // with w is (byte * w) >> 8.
    const __m128i zero = _mm_setzero_si128();
    const __m128i full = _mm_set1_epi16(255);
#if defined(__wasm_simd128__)
    // WebAssembly has no high-word product: the low word of byte * w, at most 65025, shifted.
    const __m128i p_lo = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(a, zero), w_lo), 8);
    const __m128i p_hi = _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(a, zero), w_hi), 8);
    const __m128i q_lo =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(b, zero), _mm_sub_epi16(full, w_lo)), 8);
    const __m128i q_hi =
        _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(b, zero), _mm_sub_epi16(full, w_hi)), 8);
#else
    const __m128i p_lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, a), w_lo);
    const __m128i p_hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, a), w_hi);
    const __m128i q_lo = _mm_mulhi_epu16(_mm_unpacklo_epi8(zero, b), _mm_sub_epi16(full, w_lo));
    const __m128i q_hi = _mm_mulhi_epu16(_mm_unpackhi_epi8(zero, b), _mm_sub_epi16(full, w_hi));
#endif
    // Both terms are at most 254, so adding the words before packing cannot lose anything
    // and the pack saturates exactly like min(255, p + q).
    const __m128i mixed = _mm_packus_epi16(_mm_add_epi16(p_lo, q_lo), _mm_add_epi16(p_hi, q_hi));
    const __m128i fourth = _mm_set1_epi32(std::int32_t(0xFF000000u));
    return _mm_or_si128(_mm_andnot_si128(fourth, mixed), _mm_and_si128(fourth, keep));
}

void crossfade_sse2(std::uint8_t weight, const gfx::ScreenBuffer& first,
                    const gfx::ScreenBuffer& second, gfx::ScreenBuffer& destination) {
    const auto* a = reinterpret_cast<const __m128i*>(first.bytes.data());
    const auto* b = reinterpret_cast<const __m128i*>(second.bytes.data());
    auto* d = reinterpret_cast<__m128i*>(destination.bytes.data());
    const __m128i w = _mm_set1_epi16(weight);
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes / 16; ++i)
        _mm_store_si128(
            d + i, mix4(_mm_load_si128(a + i), _mm_load_si128(b + i), w, w, _mm_load_si128(d + i)));
}

void mask_blend_sse2(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                     gfx::ScreenBuffer& destination, std::uint8_t add_bias,
                     std::uint8_t subtract_bias) {
    const auto* a = reinterpret_cast<const __m128i*>(first.bytes.data());
    const auto* b = reinterpret_cast<const __m128i*>(second.bytes.data());
    auto* d = reinterpret_cast<__m128i*>(destination.bytes.data());
    const __m128i add = _mm_set1_epi8(char(add_bias));
    const __m128i subtract = _mm_set1_epi8(char(subtract_bias));
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes / 16; ++i) {
        const __m128i pixels = _mm_load_si128(a + i);
        // The fourth byte of each pixel, biased with byte saturation, copied into the four
        // words of its pixel.
        const __m128i biased = _mm_subs_epu8(_mm_adds_epu8(pixels, add), subtract);
        const __m128i zero = _mm_setzero_si128();
        const __m128i lo = _mm_unpacklo_epi8(biased, zero);
        const __m128i hi = _mm_unpackhi_epi8(biased, zero);
        const __m128i w_lo = _mm_shufflehi_epi16(_mm_shufflelo_epi16(lo, 0xFF), 0xFF);
        const __m128i w_hi = _mm_shufflehi_epi16(_mm_shufflelo_epi16(hi, 0xFF), 0xFF);
        _mm_store_si128(d + i,
                        mix4(pixels, _mm_load_si128(b + i), w_lo, w_hi, _mm_load_si128(d + i)));
    }
}

#endif

#if SUNRISE_SIMD_AVX2

// The same loops eight pixels at a time. Every instruction used works within each 128-bit half,
// so the halves are exactly two of the loops above side by side.
SUNRISE_TARGET_AVX2 inline __m256i mix8(__m256i a, __m256i b, __m256i w_lo, __m256i w_hi,
                                        __m256i keep) {
    const __m256i zero = _mm256_setzero_si256();
    const __m256i full = _mm256_set1_epi16(255);
    const __m256i p_lo = _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, a), w_lo);
    const __m256i p_hi = _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, a), w_hi);
    const __m256i q_lo =
        _mm256_mulhi_epu16(_mm256_unpacklo_epi8(zero, b), _mm256_sub_epi16(full, w_lo));
    const __m256i q_hi =
        _mm256_mulhi_epu16(_mm256_unpackhi_epi8(zero, b), _mm256_sub_epi16(full, w_hi));
    const __m256i mixed =
        _mm256_packus_epi16(_mm256_add_epi16(p_lo, q_lo), _mm256_add_epi16(p_hi, q_hi));
    const __m256i fourth = _mm256_set1_epi32(std::int32_t(0xFF000000u));
    return _mm256_or_si256(_mm256_andnot_si256(fourth, mixed), _mm256_and_si256(fourth, keep));
}

SUNRISE_TARGET_AVX2 void crossfade_avx2(std::uint8_t weight, const gfx::ScreenBuffer& first,
                                        const gfx::ScreenBuffer& second,
                                        gfx::ScreenBuffer& destination) {
    static_assert(gfx::ScreenBuffer::kBytes % 32 == 0 && alignof(gfx::ScreenBuffer) >= 32);
    const auto* a = reinterpret_cast<const __m256i*>(first.bytes.data());
    const auto* b = reinterpret_cast<const __m256i*>(second.bytes.data());
    auto* d = reinterpret_cast<__m256i*>(destination.bytes.data());
    const __m256i w = _mm256_set1_epi16(weight);
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes / 32; ++i)
        _mm256_store_si256(d + i, mix8(_mm256_load_si256(a + i), _mm256_load_si256(b + i), w, w,
                                       _mm256_load_si256(d + i)));
}

SUNRISE_TARGET_AVX2 void mask_blend_avx2(const gfx::ScreenBuffer& first,
                                         const gfx::ScreenBuffer& second,
                                         gfx::ScreenBuffer& destination, std::uint8_t add_bias,
                                         std::uint8_t subtract_bias) {
    const auto* a = reinterpret_cast<const __m256i*>(first.bytes.data());
    const auto* b = reinterpret_cast<const __m256i*>(second.bytes.data());
    auto* d = reinterpret_cast<__m256i*>(destination.bytes.data());
    const __m256i add = _mm256_set1_epi8(char(add_bias));
    const __m256i subtract = _mm256_set1_epi8(char(subtract_bias));
    // Words of pixels 0 and 1 (2 and 3) of each half: byte 3 (7), above a zero byte (-1).
    const __m256i spread_lo =
        _mm256_setr_epi8(3, -1, 3, -1, 3, -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1, 3, -1, 3, -1, 3,
                         -1, 3, -1, 7, -1, 7, -1, 7, -1, 7, -1);
    const __m256i spread_hi =
        _mm256_setr_epi8(11, -1, 11, -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1, 11, -1, 11,
                         -1, 11, -1, 11, -1, 15, -1, 15, -1, 15, -1, 15, -1);
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kBytes / 32; ++i) {
        const __m256i pixels = _mm256_load_si256(a + i);
        const __m256i biased = _mm256_subs_epu8(_mm256_adds_epu8(pixels, add), subtract);
        // Each pixel's fourth byte into the four words of its pixel by one shuffle a half.
        const __m256i w_lo = _mm256_shuffle_epi8(biased, spread_lo);
        const __m256i w_hi = _mm256_shuffle_epi8(biased, spread_hi);
        _mm256_store_si256(
            d + i, mix8(pixels, _mm256_load_si256(b + i), w_lo, w_hi, _mm256_load_si256(d + i)));
    }
}

#endif

#if SUNRISE_SIMD_SSE2
// Sixteen weights (one byte each) into the fourth bytes of the sixteen pixels at p: each unpack
// below a zero moves a byte up by one place.
inline void put_weights(std::uint8_t* p, __m128i weights) {
    const __m128i zero = _mm_setzero_si128();
    const __m128i colour = _mm_set1_epi32(0x00FFFFFF);
    const __m128i lo = _mm_unpacklo_epi8(zero, weights), hi = _mm_unpackhi_epi8(zero, weights);
    const __m128i fourth[4] = {_mm_unpacklo_epi16(zero, lo), _mm_unpackhi_epi16(zero, lo),
                               _mm_unpacklo_epi16(zero, hi), _mm_unpackhi_epi16(zero, hi)};
    auto* out = reinterpret_cast<__m128i*>(p);
    for (int k = 0; k < 4; ++k)
        _mm_storeu_si128(out + k,
                         _mm_or_si128(_mm_and_si128(_mm_loadu_si128(out + k), colour), fourth[k]));
}
#endif

}  // namespace

#if SUNRISE_SIMD_SSE2
namespace {
// In 16-bit lanes: 2 d lies in 0..510, so an offset beyond -512 or 256 changes no weight, and
// the pack's saturation to bytes is the clamp.
struct DistanceWeights {
    __m128i off;
    bool reversed;

    DistanceWeights(int offset, bool reversed_)
        : off(_mm_set1_epi16(std::int16_t(std::clamp(offset, -512, 256)))), reversed(reversed_) {}

    // The weights of sixteen pixels from their distances.
    [[gnu::always_inline]] __m128i sixteen(const std::uint8_t* distances) const {
        const __m128i zero = _mm_setzero_si128();
        __m128i m = _mm_loadu_si128(reinterpret_cast<const __m128i*>(distances));
        if (reversed) m = _mm_sub_epi8(zero, m);  // (256 - m) mod 256
        const __m128i lo = _mm_unpacklo_epi8(m, zero), hi = _mm_unpackhi_epi8(m, zero);
        return _mm_packus_epi16(_mm_add_epi16(_mm_add_epi16(lo, lo), off),
                                _mm_add_epi16(_mm_add_epi16(hi, hi), off));
    }
};

void distance_weights_sse2(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                           bool reversed) {
    const DistanceWeights weights(offset, reversed);
    std::uint8_t* out = target.bytes.data();
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; i += 16)
        put_weights(out + 4 * i, weights.sixteen(distance_map + i));
}
}  // namespace
#endif

namespace {

#if SUNRISE_SIMD_SSE2
// Sixteen weights of the ramp from column c on, one byte each: min(c, end) - begin and the ramp
// in 16-bit lanes, both limits first brought into the columns' range, where (begin not being
// negative) they give the same steps; the mod 256 is the low byte.
struct Ramp {
    __m128i first, last, base;

    Ramp(int count, std::uint8_t start, int begin, int end)
        : first(_mm_set1_epi16(std::int16_t(std::min(begin, count + 1)))),
          last(_mm_set1_epi16(std::int16_t(std::clamp(end, -1, count + 1)))),
          base(_mm_set1_epi16(start)) {}

    [[gnu::always_inline]] __m128i eight(__m128i columns) const {
        const __m128i steps =
            _mm_max_epi16(_mm_sub_epi16(_mm_min_epi16(columns, last), first), _mm_setzero_si128());
        return _mm_and_si128(_mm_add_epi16(base, _mm_add_epi16(steps, steps)),
                             _mm_set1_epi16(0xFF));
    }
    [[gnu::always_inline]] __m128i sixteen(int c) const {
        const __m128i columns =
            _mm_add_epi16(_mm_set1_epi16(std::int16_t(c)), _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7));
        return _mm_packus_epi16(eight(columns), eight(_mm_add_epi16(columns, _mm_set1_epi16(8))));
    }
};

void ramp_weights_sse2(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end) {
    int c = 0;
    const Ramp ramp(count, start, begin, end);
    for (; begin >= 0 && c + 16 <= count; c += 16) put_weights(pixels + 4 * c, ramp.sixteen(c));
    reference::ramp_weights(pixels + 4 * c, count - c, std::uint8_t(start), begin - c, end - c);
}
#endif

#if SUNRISE_SIMD_AVX2
// The same, each eight weights moved into their pixels' fourth bytes by one shuffle.
// Sixteen weights (one byte each) into the fourth bytes of the sixteen pixels at p: broadcast to
// both halves, byte k moved into byte 3 of pixel k by one shuffle per eight pixels.
SUNRISE_TARGET_AVX2 inline void put_weights_avx2(std::uint8_t* p, __m128i sixteen) {
    const __m256i colour = _mm256_set1_epi32(0x00FFFFFF);
    const __m256i low_half =
        _mm256_setr_epi8(-1, -1, -1, 0, -1, -1, -1, 1, -1, -1, -1, 2, -1, -1, -1, 3, -1, -1, -1, 4,
                         -1, -1, -1, 5, -1, -1, -1, 6, -1, -1, -1, 7);
    const __m256i high_half =
        _mm256_setr_epi8(-1, -1, -1, 8, -1, -1, -1, 9, -1, -1, -1, 10, -1, -1, -1, 11, -1, -1, -1,
                         12, -1, -1, -1, 13, -1, -1, -1, 14, -1, -1, -1, 15);
    const __m256i weights = _mm256_broadcastsi128_si256(sixteen);
    auto* out = reinterpret_cast<__m256i*>(p);
    _mm256_storeu_si256(out, _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(out), colour),
                                             _mm256_shuffle_epi8(weights, low_half)));
    _mm256_storeu_si256(out + 1,
                        _mm256_or_si256(_mm256_and_si256(_mm256_loadu_si256(out + 1), colour),
                                        _mm256_shuffle_epi8(weights, high_half)));
}

SUNRISE_TARGET_AVX2 void ramp_weights_avx2(std::uint8_t* pixels, int count, std::uint8_t start,
                                           int begin, int end) {
    int c = 0;
    const Ramp ramp(count, start, begin, end);
    for (; begin >= 0 && c + 16 <= count; c += 16)
        put_weights_avx2(pixels + 4 * c, ramp.sixteen(c));
    reference::ramp_weights(pixels + 4 * c, count - c, std::uint8_t(start), begin - c, end - c);
}

SUNRISE_TARGET_AVX2 void distance_weights_avx2(const std::uint8_t* distance_map,
                                               gfx::ScreenBuffer& target, int offset,
                                               bool reversed) {
    const DistanceWeights weights(offset, reversed);
    std::uint8_t* out = target.bytes.data();
    for (std::size_t i = 0; i < gfx::ScreenBuffer::kPixels; i += 16)
        put_weights_avx2(out + 4 * i, weights.sixteen(distance_map + i));
}
#endif

}  // namespace

namespace detail {
const base::simd::Versions<CrossfadeFn> kCrossfadeVersions = {
    .portable = reference::crossfade,
#if SUNRISE_SIMD_SSE2
    .sse2 = crossfade_sse2,
#endif
#if SUNRISE_SIMD_AVX2
    .avx2 = crossfade_avx2,
#endif
};
const base::simd::Versions<RampWeightsFn> kRampWeightsVersions = {
    .portable = reference::ramp_weights,
#if SUNRISE_SIMD_SSE2
    .sse2 = ramp_weights_sse2,
#endif
#if SUNRISE_SIMD_AVX2
    .avx2 = ramp_weights_avx2,
#endif
};
const base::simd::Versions<DistanceWeightsFn> kDistanceWeightsVersions = {
    .portable = reference::distance_weights,
#if SUNRISE_SIMD_SSE2
    .sse2 = distance_weights_sse2,
#endif
#if SUNRISE_SIMD_AVX2
    .avx2 = distance_weights_avx2,
#endif
};
const base::simd::Versions<MaskBlendFn> kMaskBlendVersions = {
    .portable = reference::mask_blend,
#if SUNRISE_SIMD_SSE2
    .sse2 = mask_blend_sse2,
#endif
#if SUNRISE_SIMD_AVX2
    .avx2 = mask_blend_avx2,
#endif
};
}  // namespace detail

void crossfade(std::uint8_t weight, const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
               gfx::ScreenBuffer& destination) {
    static const detail::CrossfadeFn chosen = base::simd::pick(detail::kCrossfadeVersions);
    chosen(weight, first, second, destination);
}

void distance_weights(const std::uint8_t* distance_map, gfx::ScreenBuffer& target, int offset,
                      bool reversed) {
    static const detail::DistanceWeightsFn chosen =
        base::simd::pick(detail::kDistanceWeightsVersions);
    chosen(distance_map, target, offset, reversed);
}

void ramp_weights(std::uint8_t* pixels, int count, std::uint8_t start, int begin, int end) {
    static const detail::RampWeightsFn chosen = base::simd::pick(detail::kRampWeightsVersions);
    chosen(pixels, count, start, begin, end);
}

void mask_blend(const gfx::ScreenBuffer& first, const gfx::ScreenBuffer& second,
                gfx::ScreenBuffer& destination, std::uint8_t add_bias, std::uint8_t subtract_bias) {
    static const detail::MaskBlendFn chosen = base::simd::pick(detail::kMaskBlendVersions);
    chosen(first, second, destination, add_bias, subtract_bias);
}

}  // namespace fx
