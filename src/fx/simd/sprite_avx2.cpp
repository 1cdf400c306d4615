// The sprite blitter's AVX2 row loops: eight pixels a step, the texels of every width fetched
// straight into the registers, and the keyed copies of turned textures in one pass.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include <cstring>

#include "base/simd/lanes.h"
#include "fx/sprite_parts.h"

// Combines rows of 32-bit texels with screen pixels, eight at a time, and leaves what remains of
// each row to one-at-a-time tails. One family of loops combines every texel or every texel that
// isn't the key; another also reads and updates a byte per pixel in `done`, so that a pixel once
// written is passed over by later calls. The turned copies skip groups of eight that lie outside
// the key's bounds, which the scans near the end compute from a 256 x 256 texture. add_avx2_loops
// puts all of these into the caller's table, the only way out of the unnamed namespace.
SUNRISE_AVX2_BEGIN

#include "base/simd/lanes_avx2.h"
#include "fx/simd/sprite_kernels.h"

namespace fx::sprite_parts {

namespace {

// Eight texels combined into the eight pixels at `out`; keyed texels leave their pixels as they
// are, and eight of them leave the screen unread.
template <template <class> class Op, bool Keyed>
inline void combine8_avx2(__m256i t, std::uint8_t* out, __m256i colour, __m256i key,
                          const OpContext& c) {
    // The mask is per byte: with no key it is the colour bytes of every lane, so the blend at the
    // end keeps each pixel's fourth byte from the screen.
    __m256i write = colour;
    if constexpr (Keyed) {
        // A lane equal to the key is cleared whole. The texel is masked first, so its fourth byte
        // cannot spoil the match; the key must itself have no bits outside kColour, or no lane
        // would ever equal it.
        write = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(t, colour), key), colour);
        if (_mm256_testz_si256(write, write)) return;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    const __m256i n = Op<base::simd::Avx2Lanes>::apply(t, d, c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(d, n, write));
}

// The load is an aligned one, so `texels` must start on a 32-byte boundary; `out` may lie
// anywhere. With count 19 the loop handles pixels 0 to 15 and the tail gets x = 16 for the last
// three; below 8 the tail does everything.
template <template <class> class Op, bool Keyed>
void combine_avx2(const std::uint32_t* texels, std::uint8_t* out, int count, const OpContext& c) {
    const __m256i colour = _mm256_set1_epi32(int(kColour));
    const __m256i key = _mm256_set1_epi32(int(c.key));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i t = _mm256_load_si256(reinterpret_cast<const __m256i*>(texels + x));
        combine8_avx2<Op, Keyed>(t, out + x * 4, colour, key, c);
    }
    combine_tail<Op, Keyed>(texels, out, x, count, c);
}

// The one-pass loop eight pixels a step, for sprites of any width: each texel loaded straight
// into the register, without a row buffer stored and read back at once.
template <template <class> class Op, bool Keyed>
void combine_fetched_avx2(const std::uint32_t* texel_row, const std::uint8_t* column,
                          std::uint8_t* out, int count, const OpContext& c) {
    const __m256i colour = _mm256_set1_epi32(int(kColour));
    const __m256i key = _mm256_set1_epi32(int(c.key));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        // setr puts its first argument in the lowest lane, so the lanes run in the order of the
        // pixels in memory. The column entries are bytes and so reach texels 0 to 255 of the row.
        const __m128i lo =
            _mm_setr_epi32(int(texel_row[column[x]]), int(texel_row[column[x + 1]]),
                           int(texel_row[column[x + 2]]), int(texel_row[column[x + 3]]));
        const __m128i hi =
            _mm_setr_epi32(int(texel_row[column[x + 4]]), int(texel_row[column[x + 5]]),
                           int(texel_row[column[x + 6]]), int(texel_row[column[x + 7]]));
        // The cast leaves the upper half undefined; the insert fills it.
        const __m256i t = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        combine8_avx2<Op, Keyed>(t, out + x * 4, colour, key, c);
    }
    for (; x < count; ++x) combine_one<Op, Keyed>(texel_row[column[x]], out + x * 4, c);
}

// Writes a texel only where its pixel is unmarked and its colour isn't the key, then marks that
// pixel, so among calls sharing `done` the first to write a pixel keeps it. Marks must be 0 or
// 0xFF.
void combine_under_avx2(const std::uint32_t* texels, std::uint8_t* out, std::uint8_t* done,
                        int count, std::uint32_t key) {
    const __m256i colour = _mm256_set1_epi32(int(kColour));
    const __m256i keys = _mm256_set1_epi32(int(key));
    const __m256i ones = _mm256_set1_epi32(-1);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, done + x, 8);
        // All eight pixels are taken already: neither texels nor screen need be read.
        if (eight == ~std::uint64_t(0)) continue;
        // Sign extension turns a mark of 0xFF into a lane of all ones and 0 into a lane of zeros.
        const __m256i marks = _mm256_cvtepi8_epi32(_mm_cvtsi64_si128(std::int64_t(eight)));
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + x));
        // Whole lanes of ones, not yet cut down to the colour bytes, because the same mask is
        // merged into the marks below.
        const __m256i write = _mm256_andnot_si256(
            _mm256_or_si256(marks, _mm256_cmpeq_epi32(_mm256_and_si256(t, colour), keys)), ones);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
                            _mm256_blendv_epi8(d, t, _mm256_and_si256(write, colour)));
        const __m256i now = _mm256_or_si256(marks, write);
        // The halves are packed as two 128-bit registers since a 256-bit pack works within each
        // half and would break the pixel order. Signed saturation keeps -1 as -1 and 0 as 0, so a
        // lane of all ones ends as the byte 0xFF.
        __m128i packed =
            _mm_packs_epi32(_mm256_castsi256_si128(now), _mm256_extracti128_si256(now, 1));
        packed = _mm_packs_epi16(packed, packed);
        // Stores just the low eight bytes, the marks of these eight pixels.
        _mm_storel_epi64(reinterpret_cast<__m128i*>(done + x), packed);
    }
    combine_under_tail(texels, out, done, x, count, key);
}

// Without marks (Marked false, done not read) it is the plain keyed copy of the turned texels.
template <bool Marked>
void copy_under_turned_avx2(const std::uint32_t* texels, std::uint16_t u_row, std::uint16_t v_row,
                            const std::uint16_t* u_part, const std::uint16_t* v_part,
                            std::uint8_t* out, std::uint8_t* done, int count, std::uint32_t key,
                            const KeyBounds& bounds) {
    const TurnedTexels8 turned(bounds, u_row, v_row);
    const __m256i colour = _mm256_set1_epi32(int(kColour));
    const __m256i keys = _mm256_set1_epi32(int(key));
    const __m256i ones = _mm256_set1_epi32(-1);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        // Stays zero in the unmarked copy, where the key alone then decides what is written.
        __m256i marks = _mm256_setzero_si256();
        if constexpr (Marked) {
            std::uint64_t eight;
            std::memcpy(&eight, done + x, 8);
            if (eight == ~std::uint64_t(0)) continue;
            marks = _mm256_cvtepi8_epi32(_mm_cvtsi64_si128(std::int64_t(eight)));
        }
        __m128i t_lo, t_hi;
        // Skipping leaves the marks as they were, which is right because key texels never set one.
        // The bounds must therefore enclose every texel of another colour. A group only partly
        // inside is fetched whole, and the key test below sorts it out.
        if (!turned.fetch(texels, u_part, v_part, x, t_lo, t_hi)) continue;
        const __m256i t = _mm256_inserti128_si256(_mm256_castsi128_si256(t_lo), t_hi, 1);
        const __m256i write = _mm256_andnot_si256(
            _mm256_or_si256(marks, _mm256_cmpeq_epi32(_mm256_and_si256(t, colour), keys)), ones);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
                            _mm256_blendv_epi8(d, t, _mm256_and_si256(write, colour)));
        if constexpr (Marked) {
            const __m256i now = _mm256_or_si256(marks, write);
            __m128i packed =
                _mm_packs_epi32(_mm256_castsi256_si128(now), _mm256_extracti128_si256(now, 1));
            packed = _mm_packs_epi16(packed, packed);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(done + x), packed);
        }
    }
    copy_under_turned_tail<Marked>(texels, u_row, v_row, u_part, v_part, out, done, x, count, key);
}

// Lanes of the eight texels at p whose colour is not the key.
inline __m256i other_than_key(const std::uint32_t* p, __m256i keys) {
    // An aligned load: the texture scanned for its bounds must start on a 32-byte boundary.
    const __m256i t = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_xor_si256(
        _mm256_cmpeq_epi32(_mm256_and_si256(t, _mm256_set1_epi32(int(kColour))), keys),
        _mm256_set1_epi32(-1));
}

// Gathers all 256 texels in 32 steps and tests once at the end, rather than branching at each
// step.
inline bool row_has_other(const std::uint32_t* row, __m256i keys) {
    __m256i any = _mm256_setzero_si256();
    for (int k = 0; k < 256; k += 8) any = _mm256_or_si256(any, other_than_key(row + k, keys));
    return !_mm256_testz_si256(any, any);
}

// The lanes of the block of columns [k, k + 8) that hold another colour in rows [top, bottom].
inline unsigned block_lanes(const std::uint32_t* texels, int k, int top, int bottom, __m256i keys) {
    __m256i any = _mm256_setzero_si256();
    for (int r = top; r <= bottom; ++r)
        any = _mm256_or_si256(any, other_than_key(texels + r * 256 + k, keys));
    // One bit per lane, taken from its top bit, with bit n for column k + n. If only columns k + 2
    // and k + 5 hold another colour the result is 36 (binary 100100), from which scan_key_bounds
    // takes 2 as the leftmost and 5 as the rightmost.
    return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(any)));
}

// The key's bounds (scan_key_bounds) with this width's scans.
KeyBounds key_bounds_avx2(const std::uint32_t* texels, std::uint32_t key) {
    const __m256i keys = _mm256_set1_epi32(int(key));
    return scan_key_bounds(
        texels, [&](const std::uint32_t* row) { return row_has_other(row, keys); },
        [&](int k, int top, int bottom) { return block_lanes(texels, k, top, bottom, keys); });
}

}  // namespace

// Overwrites only the entries that have a loop here; fetch_turned, for one, keeps what the table
// held. add_sse2_loops sets every entry set here, so it has to run before this, not after.
void add_avx2_loops(LevelLoops& loops) {
    // The order is fixed by position: copy, add, subtract, blend, each without the key and then
    // with it. The table below follows the same order.
    loops.combine = {combine_avx2<Copy, false>,  combine_avx2<Copy, true>, combine_avx2<Add, false>,
                     combine_avx2<Add, true>,    combine_avx2<Sub, false>, combine_avx2<Sub, true>,
                     combine_avx2<Blend, false>, combine_avx2<Blend, true>};
    loops.combine_fetched = {combine_fetched_avx2<Copy, false>,  combine_fetched_avx2<Copy, true>,
                             combine_fetched_avx2<Add, false>,   combine_fetched_avx2<Add, true>,
                             combine_fetched_avx2<Sub, false>,   combine_fetched_avx2<Sub, true>,
                             combine_fetched_avx2<Blend, false>, combine_fetched_avx2<Blend, true>};
    loops.combine_under = combine_under_avx2;
    loops.copy_under_turned = copy_under_turned_avx2<true>;
    loops.copy_keyed_turned = copy_under_turned_avx2<false>;
    loops.key_bounds = key_bounds_avx2;
}

}  // namespace fx::sprite_parts

SUNRISE_AVX2_END

#endif
