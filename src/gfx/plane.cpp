// Perspective plane table and its one-lookup-per-pixel renderer.
#include "gfx/plane.h"

#include <algorithm>
#include <cstring>

#include "base/simd.h"

namespace gfx {

// Does the perspective division once per pixel and stores the resulting texel's byte offset, so
// drawing a frame needs only a subtraction, a mask and a four-byte copy per pixel. The renderers
// below share that step: an SSE2 loop takes pixels in fours, and a plain loop takes the remainder
// or the whole plane.
void build_plane_table(PlaneTable& table, const PlaneParams& params) {
    const int n = std::clamp<int>(params.rows, 0, kMaxPlaneRows);
    table.rows = n;
    std::uint32_t* out = table.entries.data();
    for (int r = 0; r < n; ++r) {
        // Runs from -n in the top row to -1 in the last, so the divisions never meet zero.
        const std::int32_t q = -(n - r);
        const std::int16_t v = std::int16_t(std::int32_t(params.depth) / q);
        for (int e = 0; e < kPlaneWidth; ++e) {
            // Only the low bytes of u and v reach the entry, so the pattern repeats every 256
            // texels. With the default parameters, row 0 has q = -150: v = -46 becomes 210, u at e
            // = 0 is -17 and becomes 239, and the entry is 215996.
            const std::int16_t u = std::int16_t((160 - e) * std::int32_t(params.spread) / q);
            *out++ = (std::uint32_t(std::uint8_t(v)) * 256 + std::uint8_t(u)) * 4;
        }
    }
}

namespace {

// Pixels [begin, count) one lookup each.
void render_plain(const std::uint32_t* entries, const std::uint8_t* texels,
                  std::uint8_t* destination, std::uint32_t back, std::size_t begin,
                  std::size_t count) {
    // The unsigned subtraction may wrap; the mask, which needs kBytes to be a power of two, then
    // lands the offset near the texture's end.
    for (std::size_t i = begin; i < count; ++i)
        std::memcpy(destination + i * 4, texels + ((entries[i] - back) & (Texture::kBytes - 1)), 4);
}

#if SUNRISE_SIMD_SSE2
inline __m128i texel(const std::uint8_t* texels, std::uint64_t offset) {
    std::int32_t t;
    std::memcpy(&t, texels + offset, 4);
    return _mm_cvtsi32_si128(t);
}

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
        // The low half of a is pixel i's offset, the high half pixel i + 1's; b holds the next
        // two, and the unpacks keep that order.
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
#endif

void render_at(base::simd::Level level, const PlaneTable& table, const Texture& texture,
               std::uint8_t* destination, std::uint16_t scroll) {
    // One texel row is 256 x 4 = 1024 bytes, and even scroll 65535 fits in 32 bits.
    const std::uint32_t back = std::uint32_t(scroll) * 1024;
    const std::uint8_t* texels = texture.bytes.data();
    const std::size_t count = std::size_t(table.rows) * kPlaneWidth;
    std::size_t done = 0;
#if SUNRISE_SIMD_SSE2
    if (level >= base::simd::Level::kSse2)
        done = render_sse2(table.entries.data(), texels, destination, back, count);
#else
    (void)level;
#endif
    // The count is a multiple of 320, so the SSE2 loop leaves nothing over; without it, done is 0
    // and this draws every pixel.
    render_plain(table.entries.data(), texels, destination, back, done, count);
}

}  // namespace

void render_plane(const PlaneTable& table, const Texture& texture, std::uint8_t* destination,
                  std::uint16_t scroll) {
    render_at(base::simd::best_level(), table, texture, destination, scroll);
}

namespace detail {
void render_plane(base::simd::Level level, const PlaneTable& table, const Texture& texture,
                  std::uint8_t* destination, std::uint16_t scroll) {
    // The cap keeps a requested level from exceeding what this processor runs.
    render_at(std::min(level, base::simd::best_level()), table, texture, destination, scroll);
}
}  // namespace detail

namespace reference {
void render_plane(const PlaneTable& table, const Texture& texture, std::uint8_t* destination,
                  std::uint16_t scroll) {
    render_plain(table.entries.data(), texture.bytes.data(), destination,
                 std::uint32_t(scroll) * 1024, 0, std::size_t(table.rows) * kPlaneWidth);
}
}  // namespace reference

}  // namespace gfx
