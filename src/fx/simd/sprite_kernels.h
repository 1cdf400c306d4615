// The sprite blitter's pixel operations written once over the lane width (base/simd/lanes.h), for
// its SSE2 and AVX2 loops; internal to each file that includes it.
#pragma once

#include <cstdint>

#include "base/simd/lanes.h"
#include "fx/sprite_parts.h"

namespace fx::sprite_parts {
namespace {

// Each operation combines a vector of texels with as many screen pixels and returns the new blue,
// green and red (the fourth byte is restored by the caller).
template <class L>
struct Copy {
    using V = typename L::V;
    static V apply(V t, V, const OpContext&) { return t; }
};
template <class L>
struct Add {
    using V = typename L::V;
    static V apply(V t, V d, const OpContext&) { return L::adds_u8(d, t); }
};
template <class L>
struct Sub {
    using V = typename L::V;
    static V apply(V t, V d, const OpContext&) { return L::subs_u8(d, t); }
};
template <class L>
struct Blend {
    using V = typename L::V;
    static V apply(V t, V d, const OpContext& c) {
        const V zero = L::zero();
        const V w = L::set16(c.weight), wc = L::set16(c.complement);
        // Both products are 8 x 8 -> 16 bits, of which only the high byte counts; the sum is at
        // most 254, so packing never saturates.
        const V lo = L::add16(L::srli16(L::mullo16(L::unpacklo8(d, zero), wc), 8),
                              L::srli16(L::mullo16(L::unpacklo8(t, zero), w), 8));
        const V hi = L::add16(L::srli16(L::mullo16(L::unpackhi8(d, zero), wc), 8),
                              L::srli16(L::mullo16(L::unpackhi8(t, zero), w), 8));
        return L::packus16(lo, hi);
    }
};

// One texel combined into the pixel at `out`, for the pixels past the last whole vector. Inlined
// into each loop, so that in the AVX2 one it is compiled with AVX2's encoding: legacy SSE code
// that runs while the upper halves of the vector registers hold values is many times slower on
// some processors, and a tail call from an AVX2 function skips the vzeroupper that would clear
// them.
template <template <class> class Op, bool Keyed>
[[gnu::always_inline]] inline void combine_one(std::uint32_t t, std::uint8_t* out,
                                               const OpContext& c) {
    if (Keyed && (t & kColour) == c.key) return;
    const std::uint32_t d = load_pixel(out);
    const __m128i n =
        Op<base::simd::Sse2Lanes>::apply(_mm_cvtsi32_si128(int(t)), _mm_cvtsi32_si128(int(d)), c);
    store_pixel(out, (std::uint32_t(_mm_cvtsi128_si32(n)) & kColour) | (d & ~kColour));
}

// The fetched texels [x, count) one at a time.
template <template <class> class Op, bool Keyed>
[[gnu::always_inline]] inline void combine_tail(const std::uint32_t* texels, std::uint8_t* out,
                                                int x, int count, const OpContext& c) {
    for (; x < count; ++x) combine_one<Op, Keyed>(texels[x], out + x * 4, c);
}

// The turned texels of eight columns a step, for the one-pass copies of every width: their
// coordinates from the row's start and the columns' parts, and their texels loaded one by one
// straight into two registers (no row buffer to store and read back at once).
class TurnedTexels8 {
  public:
    TurnedTexels8(const KeyBounds& bounds, std::uint16_t u_row, std::uint16_t v_row)
        : row0_(_mm_set1_epi16(std::int16_t(bounds.row))),
          row_last_(_mm_set1_epi16(std::int16_t(bounds.rows - 1))),
          col0_(_mm_set1_epi16(std::int16_t(bounds.col))),
          col_last_(_mm_set1_epi16(std::int16_t(bounds.cols - 1))),
          u0_(_mm_set1_epi16(std::int16_t(u_row))),
          v0_(_mm_set1_epi16(std::int16_t(v_row))) {}

    // Columns x .. x + 7: false where all eight lie outside the bounds (they are all the key:
    // nothing to write), else their texels in lo (the first four) and hi.
    bool fetch(const std::uint32_t* texels, const std::uint16_t* u_part,
               const std::uint16_t* v_part, int x, __m128i& lo, __m128i& hi) const {
        const __m128i u =
            _mm_add_epi16(u0_, _mm_loadu_si128(reinterpret_cast<const __m128i*>(u_part + x)));
        const __m128i v =
            _mm_add_epi16(v0_, _mm_loadu_si128(reinterpret_cast<const __m128i*>(v_part + x)));
        // Inside: the row and the column from the bounds' first, unsigned, at most the last.
        const __m128i row = _mm_sub_epi16(_mm_srli_epi16(v, 8), row0_);
        const __m128i col = _mm_sub_epi16(_mm_srli_epi16(u, 8), col0_);
        const __m128i outside =
            _mm_or_si128(_mm_subs_epu16(row, row_last_), _mm_subs_epu16(col, col_last_));
        if (_mm_movemask_epi8(_mm_cmpeq_epi16(outside, _mm_setzero_si128())) == 0) return false;
        const __m128i index = _mm_or_si128(_mm_and_si128(v, _mm_set1_epi16(std::int16_t(0xFF00))),
                                           _mm_srli_epi16(u, 8));
        const std::uint64_t a = std::uint64_t(_mm_cvtsi128_si64(index));
        const std::uint64_t b = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
        lo = _mm_setr_epi32(int(texels[a & 0xFFFF]), int(texels[(a >> 16) & 0xFFFF]),
                            int(texels[(a >> 32) & 0xFFFF]), int(texels[a >> 48]));
        hi = _mm_setr_epi32(int(texels[b & 0xFFFF]), int(texels[(b >> 16) & 0xFFFF]),
                            int(texels[(b >> 32) & 0xFFFF]), int(texels[b >> 48]));
        return true;
    }

  private:
    __m128i row0_, row_last_, col0_, col_last_, u0_, v0_;
};

// The key's bounds, for any width: rows scanned from the top and from the bottom until one holds
// a texel other than the key, then blocks of eight columns over the rows between, from the left
// and from the right, so that a texture that is the key but for its middle costs the rows and
// columns around it. row_has_other(row) and block_lanes(k, top, bottom) (a bit for each of the
// columns k .. k + 7 that holds another colour in those rows) are the width's own.
template <class RowHasOther, class BlockLanes>
inline KeyBounds scan_key_bounds(const std::uint32_t* texels, const RowHasOther& row_has_other,
                                 const BlockLanes& block_lanes) {
    int top = 0;
    while (top < 256 && !row_has_other(texels + top * 256)) ++top;
    if (top == 256) return {0, 0, 0, 0};
    int bottom = 255;
    while (!row_has_other(texels + bottom * 256)) --bottom;
    int left = 0;
    unsigned lanes = 0;
    while ((lanes = block_lanes(left, top, bottom)) == 0) left += 8;
    left += __builtin_ctz(lanes);
    int right = 248;
    while ((lanes = block_lanes(right, top, bottom)) == 0) right -= 8;
    right += 31 - __builtin_clz(lanes);
    return {std::uint16_t(top), std::uint16_t(bottom - top + 1), std::uint16_t(left),
            std::uint16_t(right - left + 1)};
}

}  // namespace
}  // namespace fx::sprite_parts
