// The sprite blitter's SSE2 row loops: four pixels a step, and the keyed copies of turned
// textures in one pass, as with AVX2.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include <cstring>

#include "base/simd/lanes.h"
#include "fx/simd/sprite_kernels.h"
#include "fx/sprite_parts.h"

namespace fx::sprite_parts {

namespace {

// Four texels combined into the four pixels at `out`. Write mask: blue, green and red, and in the
// keyed loops only where the texel's colour differs from the key.
template <template <class> class Op, bool Keyed>
inline void combine4_sse2(__m128i t, std::uint8_t* out, __m128i colour, __m128i key,
                          const OpContext& c) {
    const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out));
    __m128i write = colour;
    if constexpr (Keyed)
        write = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(t, colour), key), colour);
    const __m128i n = Op<base::simd::Sse2Lanes>::apply(t, d, c);
    _mm_storeu_si128(reinterpret_cast<__m128i*>(out),
                     _mm_or_si128(_mm_and_si128(write, n), _mm_andnot_si128(write, d)));
}

template <template <class> class Op, bool Keyed>
void combine_sse2(const std::uint32_t* texels, std::uint8_t* out, int count, const OpContext& c) {
    const __m128i colour = _mm_set1_epi32(int(kColour));
    const __m128i key = _mm_set1_epi32(int(c.key));
    int x = 0;
    for (; x + 4 <= count; x += 4)
        combine4_sse2<Op, Keyed>(_mm_load_si128(reinterpret_cast<const __m128i*>(texels + x)),
                                 out + x * 4, colour, key, c);
    combine_tail<Op, Keyed>(texels, out, x, count, c);
}

// The same for a narrow sprite (the particles' nine pixels), the texels loaded straight into
// the registers: a row buffer read back at once would wait on its small stores.
template <template <class> class Op, bool Keyed>
void combine_fetched_sse2(const std::uint32_t* texel_row, const std::uint8_t* column,
                          std::uint8_t* out, int count, const OpContext& c) {
    const __m128i colour = _mm_set1_epi32(int(kColour));
    const __m128i key = _mm_set1_epi32(int(c.key));
    int x = 0;
    for (; x + 4 <= count; x += 4)
        combine4_sse2<Op, Keyed>(
            _mm_setr_epi32(int(texel_row[column[x]]), int(texel_row[column[x + 1]]),
                           int(texel_row[column[x + 2]]), int(texel_row[column[x + 3]])),
            out + x * 4, colour, key, c);
    for (; x < count; ++x) combine_one<Op, Keyed>(texel_row[column[x]], out + x * 4, c);
}

// Eight indices at a time in 16-bit lanes, the texels loaded one by one.
void fetch_turned_sse2(const std::uint32_t* texels, std::uint16_t u_row, std::uint16_t v_row,
                       const std::uint16_t* u_part, const std::uint16_t* v_part, int count,
                       std::uint32_t* out) {
    const __m128i u0 = _mm_set1_epi16(std::int16_t(u_row)),
                  v0 = _mm_set1_epi16(std::int16_t(v_row));
    const __m128i high = _mm_set1_epi16(std::int16_t(0xFF00));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m128i u =
            _mm_add_epi16(u0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(u_part + x)));
        const __m128i v =
            _mm_add_epi16(v0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(v_part + x)));
        const __m128i index = _mm_or_si128(_mm_and_si128(v, high), _mm_srli_epi16(u, 8));
        const std::uint64_t a = std::uint64_t(_mm_cvtsi128_si64(index));
        const std::uint64_t b = std::uint64_t(_mm_cvtsi128_si64(_mm_unpackhi_epi64(index, index)));
        out[x] = texels[a & 0xFFFF], out[x + 1] = texels[(a >> 16) & 0xFFFF];
        out[x + 2] = texels[(a >> 32) & 0xFFFF], out[x + 3] = texels[a >> 48];
        out[x + 4] = texels[b & 0xFFFF], out[x + 5] = texels[(b >> 16) & 0xFFFF];
        out[x + 6] = texels[(b >> 32) & 0xFFFF], out[x + 7] = texels[b >> 48];
    }
    for (; x < count; ++x) {
        const std::uint16_t u = std::uint16_t(u_row + u_part[x]);
        const std::uint16_t v = std::uint16_t(v_row + v_part[x]);
        out[x] = texels[(v & 0xFF00) | (u >> 8)];
    }
}

void combine_under_sse2(const std::uint32_t* texels, std::uint8_t* out, std::uint8_t* done,
                        int count, std::uint32_t key) {
    const __m128i colour = _mm_set1_epi32(int(kColour));
    const __m128i keys = _mm_set1_epi32(int(key));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        std::uint32_t four;
        std::memcpy(&four, done + x, 4);
        if (four == ~0u) continue;
        // The marks widened to whole lanes: 0 or all ones.
        __m128i marks = _mm_cvtsi32_si128(int(four));
        marks =
            _mm_unpacklo_epi16(_mm_unpacklo_epi8(marks, marks), _mm_unpacklo_epi8(marks, marks));
        const __m128i t = _mm_loadu_si128(reinterpret_cast<const __m128i*>(texels + x));
        const __m128i write =
            _mm_andnot_si128(_mm_or_si128(marks, _mm_cmpeq_epi32(_mm_and_si128(t, colour), keys)),
                             _mm_set1_epi32(-1));
        const __m128i bytes = _mm_and_si128(write, colour);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x * 4));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                         _mm_or_si128(_mm_and_si128(bytes, t), _mm_andnot_si128(bytes, d)));
        __m128i now = _mm_packs_epi32(_mm_or_si128(marks, write), marks);
        now = _mm_packs_epi16(now, now);
        four = std::uint32_t(_mm_cvtsi128_si32(now));
        std::memcpy(done + x, &four, 4);
    }
    combine_under_tail(texels, out, done, x, count, key);
}

// copy_under_turned_avx2 with SSE2 alone: eight indices a step, written four pixels at a time.
// What AVX2 does in one instruction takes two or three here: the unsigned 16-bit bounds test by
// a saturating subtraction, the blend by masks.
template <bool Marked>
void copy_under_turned_sse2(const std::uint32_t* texels, std::uint16_t u_row, std::uint16_t v_row,
                            const std::uint16_t* u_part, const std::uint16_t* v_part,
                            std::uint8_t* out, std::uint8_t* done, int count, std::uint32_t key,
                            const KeyBounds& bounds) {
    const TurnedTexels8 turned(bounds, u_row, v_row);
    const __m128i colour = _mm_set1_epi32(int(kColour));
    const __m128i keys = _mm_set1_epi32(int(key));
    const __m128i zero = _mm_setzero_si128();
    // Four marks widened to whole lanes: 0 or all ones.
    const auto widen = [](std::uint32_t four) {
        const __m128i m = _mm_cvtsi32_si128(int(four));
        return _mm_unpacklo_epi16(_mm_unpacklo_epi8(m, m), _mm_unpacklo_epi8(m, m));
    };
    // Four texels written where the marks are 0 and the colour is not the key; the lanes now done.
    const auto write4 = [&](__m128i t, __m128i marks, std::uint8_t* at) {
        const __m128i write =
            _mm_andnot_si128(_mm_or_si128(marks, _mm_cmpeq_epi32(_mm_and_si128(t, colour), keys)),
                             _mm_set1_epi32(-1));
        const __m128i bytes = _mm_and_si128(write, colour);
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        _mm_storeu_si128(reinterpret_cast<__m128i*>(at),
                         _mm_or_si128(_mm_and_si128(bytes, t), _mm_andnot_si128(bytes, d)));
        return _mm_or_si128(marks, write);
    };
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m128i marks_lo = zero, marks_hi = zero;
        if constexpr (Marked) {
            std::uint64_t eight;
            std::memcpy(&eight, done + x, 8);
            if (eight == ~std::uint64_t(0)) continue;
            marks_lo = widen(std::uint32_t(eight)), marks_hi = widen(std::uint32_t(eight >> 32));
        }
        __m128i t_lo, t_hi;
        if (!turned.fetch(texels, u_part, v_part, x, t_lo, t_hi)) continue;
        const __m128i now_lo = write4(t_lo, marks_lo, out + x * 4);
        const __m128i now_hi = write4(t_hi, marks_hi, out + x * 4 + 16);
        if constexpr (Marked) {
            __m128i packed = _mm_packs_epi32(now_lo, now_hi);
            packed = _mm_packs_epi16(packed, packed);
            _mm_storel_epi64(reinterpret_cast<__m128i*>(done + x), packed);
        }
    }
    copy_under_turned_tail<Marked>(texels, u_row, v_row, u_part, v_part, out, done, x, count, key);
}

// Lanes of the four texels at p whose colour is not the key.
inline __m128i other_than_key(const std::uint32_t* p, __m128i keys) {
    const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(p));
    return _mm_xor_si128(_mm_cmpeq_epi32(_mm_and_si128(t, _mm_set1_epi32(int(kColour))), keys),
                         _mm_set1_epi32(-1));
}

inline bool row_has_other(const std::uint32_t* row, __m128i keys) {
    __m128i any = _mm_setzero_si128();
    for (int k = 0; k < 256; k += 4) any = _mm_or_si128(any, other_than_key(row + k, keys));
    return _mm_movemask_epi8(any) != 0;
}

// The lanes of the block of columns [k, k + 8) that hold another colour in rows [top, bottom].
inline unsigned block_lanes(const std::uint32_t* texels, int k, int top, int bottom, __m128i keys) {
    __m128i lo = _mm_setzero_si128(), hi = _mm_setzero_si128();
    for (int r = top; r <= bottom; ++r) {
        lo = _mm_or_si128(lo, other_than_key(texels + r * 256 + k, keys));
        hi = _mm_or_si128(hi, other_than_key(texels + r * 256 + k + 4, keys));
    }
    return unsigned(_mm_movemask_ps(_mm_castsi128_ps(lo))) |
           unsigned(_mm_movemask_ps(_mm_castsi128_ps(hi))) << 4;
}

// The key's bounds (scan_key_bounds) with this width's scans.
KeyBounds key_bounds_sse2(const std::uint32_t* texels, std::uint32_t key) {
    const __m128i keys = _mm_set1_epi32(int(key));
    return scan_key_bounds(
        texels, [&](const std::uint32_t* row) { return row_has_other(row, keys); },
        [&](int k, int top, int bottom) { return block_lanes(texels, k, top, bottom, keys); });
}

}  // namespace

void add_sse2_loops(LevelLoops& loops) {
    loops.combine = {combine_sse2<Copy, false>,  combine_sse2<Copy, true>, combine_sse2<Add, false>,
                     combine_sse2<Add, true>,    combine_sse2<Sub, false>, combine_sse2<Sub, true>,
                     combine_sse2<Blend, false>, combine_sse2<Blend, true>};
    loops.combine_fetched = {combine_fetched_sse2<Copy, false>,  combine_fetched_sse2<Copy, true>,
                             combine_fetched_sse2<Add, false>,   combine_fetched_sse2<Add, true>,
                             combine_fetched_sse2<Sub, false>,   combine_fetched_sse2<Sub, true>,
                             combine_fetched_sse2<Blend, false>, combine_fetched_sse2<Blend, true>};
    loops.fetch_turned = fetch_turned_sse2;
    loops.combine_under = combine_under_sse2;
    loops.copy_under_turned = copy_under_turned_sse2<true>;
    loops.copy_keyed_turned = copy_under_turned_sse2<false>;
    loops.key_bounds = key_bounds_sse2;
}

}  // namespace fx::sprite_parts

#endif
