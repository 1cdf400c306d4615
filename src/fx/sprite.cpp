// Scaled sprite blitter: placement and clipping once per call, then each row in two steps: the
// texels it shows fetched into a row buffer, then combined with the screen by the pixel operation.
#include "fx/sprite.h"

#include <array>
#include <cstring>
#include <memory>
#include <stdexcept>
#include <vector>

namespace fx {

namespace {

using base::simd::Level;

constexpr int kScreenW = gfx::ScreenBuffer::kWidth;

// The clipped rectangle and the 8.8 texture coordinates at its top-left pixel.
struct Placement {
    int left, top, width, rows;
    std::uint16_t u_start, v_start;
};

// Placement arithmetic is 16-bit and wraps, exactly as the demo's blitter computes it: that is
// what makes zoom 0 and 1 (half-width 32768) draw nothing.
bool place(SpriteParams& params, Placement& out) {
    if (params.zoom_x == 0) params.zoom_x = 1;
    if (params.zoom_y == 0) params.zoom_y = 1;
    const std::uint16_t h_x = std::uint16_t(32768u / params.zoom_x);
    const std::uint16_t h_y = std::uint16_t(32768u / params.zoom_y);
    std::int16_t left = std::int16_t(params.centre_x - h_x);
    std::int16_t right = std::int16_t(params.centre_x + h_x + 1);
    std::int16_t top = std::int16_t(params.centre_y - h_y);
    std::int16_t bottom = std::int16_t(params.centre_y + h_y + 1);
    std::uint16_t u_start = 0, v_start = 0;
    if (left < 0) {
        u_start = std::uint16_t(std::uint32_t(std::uint16_t(-left)) * params.zoom_x);
        left = 0;
    }
    if (top < 0) {
        v_start = std::uint16_t(std::uint32_t(std::uint16_t(-top)) * params.zoom_y);
        top = 0;
    }
    // The clip limits are 319 and 199 exclusive, one short of the screen's edge; kept as the
    // demo has always drawn its sprites.
    if (right >= 319) right = 319;
    if (bottom >= 199) bottom = 199;
    // right <= left also covers the only collapsed case, left = right, that the wrap arithmetic
    // can produce once left is on screen.
    if (right <= left || left > 319 || right < 0) return false;
    if (bottom <= top || top > 199 || bottom < 0) return false;
    out = {left, top, right - left, bottom - top, u_start, v_start};
    return true;
}

using gfx::load_pixel;
using gfx::store_pixel;

constexpr std::uint32_t kColour = 0x00FFFFFF;

// Per-call constants of the operations.
struct OpContext {
    std::uint32_t key;
    std::uint8_t weight, complement;
};

std::uint8_t blend_byte(std::uint8_t d, std::uint8_t t, const OpContext& c) {
    const int v = ((d * c.complement) >> 8) + ((t * c.weight) >> 8);
    return std::uint8_t(v > 255 ? 255 : v);
}

// ---- One pixel at a time: the reference operations. ----
using PixelFn = void (*)(const std::uint8_t* t, std::uint8_t* d, const OpContext& c);

bool is_key(const std::uint8_t* t, const OpContext& c) {
    return t[0] == (c.key & 0xFF) && t[1] == ((c.key >> 8) & 0xFF) &&
           t[2] == ((c.key >> 16) & 0xFF);
}
void op_copy(const std::uint8_t* t, std::uint8_t* d, const OpContext&) {
    for (int i = 0; i < 3; ++i) d[i] = t[i];
}
void op_add(const std::uint8_t* t, std::uint8_t* d, const OpContext&) {
    for (int i = 0; i < 3; ++i) d[i] = std::uint8_t(d[i] + t[i] > 255 ? 255 : d[i] + t[i]);
}
void op_sub(const std::uint8_t* t, std::uint8_t* d, const OpContext&) {
    for (int i = 0; i < 3; ++i) d[i] = std::uint8_t(d[i] < t[i] ? 0 : d[i] - t[i]);
}
void op_blend(const std::uint8_t* t, std::uint8_t* d, const OpContext& c) {
    for (int i = 0; i < 3; ++i) d[i] = blend_byte(d[i], t[i], c);
}
template <PixelFn F>
void keyed(const std::uint8_t* t, std::uint8_t* d, const OpContext& c) {
    if (!is_key(t, c)) F(t, d, c);
}

PixelFn reference_op(PixelOp op) {
    switch (op) {
        case PixelOp::kCopy:
            return op_copy;
        case PixelOp::kCopyKeyed:
            return keyed<op_copy>;
        case PixelOp::kAdd:
            return op_add;
        case PixelOp::kAddKeyed:
            return keyed<op_add>;
        case PixelOp::kSub:
            return op_sub;
        case PixelOp::kSubKeyed:
            return keyed<op_sub>;
        case PixelOp::kBlend:
            return op_blend;
        case PixelOp::kBlendKeyed:
            return keyed<op_blend>;
    }
    return op_copy;
}

OpContext context(const SpriteParams& params) {
    return {params.key_colour & kColour, params.blend_weight,
            std::uint8_t(255 - params.blend_weight)};
}

// ---- The row steps ----
// A row's texels are fetched into a buffer of whole pixels first, then combined with the screen
// row in a second loop that has no gather in it.
constexpr int kMaxColumns = kScreenW;
// Sprites at most this wide take the one-pass loops.
constexpr int kNarrow = 24;
using TexelRow = std::array<std::uint32_t, kMaxColumns>;

// Combines `count` fetched texels with the screen pixels at `out`.
using CombineFn = void (*)(const std::uint32_t* texels, std::uint8_t* out, int count,
                           const OpContext& c);

template <PixelFn F>
void combine_portable(const std::uint32_t* texels, std::uint8_t* out, int count,
                      const OpContext& c) {
    for (int x = 0; x < count; ++x)
        F(reinterpret_cast<const std::uint8_t*>(texels + x), out + x * 4, c);
}

#if SUNRISE_SIMD_SSE2
// ---- Four pixels at a time: one inner loop per operation. ----
// Each operation combines four texels with four screen pixels and returns the new blue, green and
// red (the fourth byte is restored by the caller).
struct Copy {
    static __m128i apply(__m128i t, __m128i, const OpContext&) { return t; }
#if SUNRISE_SIMD_AVX2
    SUNRISE_TARGET_AVX2 static __m256i apply(__m256i t, __m256i, const OpContext&) {
        return t;
    }
#endif
};
struct Add {
    static __m128i apply(__m128i t, __m128i d, const OpContext&) { return _mm_adds_epu8(d, t); }
#if SUNRISE_SIMD_AVX2
    SUNRISE_TARGET_AVX2 static __m256i apply(__m256i t, __m256i d, const OpContext&) {
        return _mm256_adds_epu8(d, t);
    }
#endif
};
struct Sub {
    static __m128i apply(__m128i t, __m128i d, const OpContext&) { return _mm_subs_epu8(d, t); }
#if SUNRISE_SIMD_AVX2
    SUNRISE_TARGET_AVX2 static __m256i apply(__m256i t, __m256i d, const OpContext&) {
        return _mm256_subs_epu8(d, t);
    }
#endif
};
struct Blend {
    static __m128i apply(__m128i t, __m128i d, const OpContext& c) {
        const __m128i zero = _mm_setzero_si128();
        const __m128i w = _mm_set1_epi16(c.weight), wc = _mm_set1_epi16(c.complement);
        // Both products are 8 x 8 -> 16 bits, of which only the high byte counts; the sum is at
        // most 254, so packing never saturates.
        __m128i lo =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(d, zero), wc), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(_mm_unpacklo_epi8(t, zero), w), 8));
        __m128i hi =
            _mm_add_epi16(_mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(d, zero), wc), 8),
                          _mm_srli_epi16(_mm_mullo_epi16(_mm_unpackhi_epi8(t, zero), w), 8));
        return _mm_packus_epi16(lo, hi);
    }
#if SUNRISE_SIMD_AVX2
    // The same in both 128-bit halves: unpack and pack work within each half.
    SUNRISE_TARGET_AVX2 static __m256i apply(__m256i t, __m256i d, const OpContext& c) {
        const __m256i zero = _mm256_setzero_si256();
        const __m256i w = _mm256_set1_epi16(c.weight), wc = _mm256_set1_epi16(c.complement);
        __m256i lo = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(d, zero), wc), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpacklo_epi8(t, zero), w), 8));
        __m256i hi = _mm256_add_epi16(
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(d, zero), wc), 8),
            _mm256_srli_epi16(_mm256_mullo_epi16(_mm256_unpackhi_epi8(t, zero), w), 8));
        return _mm256_packus_epi16(lo, hi);
    }
#endif
};

// The pixels past the last whole vector, one at a time. Inlined into each loop, so that in the
// AVX2 one it is compiled with AVX2's encoding: legacy SSE code that runs while the upper halves
// of the vector registers hold values is many times slower on some processors, and a tail call
// from an AVX2 function skips the vzeroupper that would clear them.
template <class Op, bool Keyed>
[[gnu::always_inline]] inline void combine_tail(const std::uint32_t* texels, std::uint8_t* out,
                                                int x, int count, const OpContext& c) {
    for (; x < count; ++x) {
        const std::uint32_t t = texels[x];
        if (Keyed && (t & kColour) == c.key) continue;
        const std::uint32_t d = load_pixel(out + x * 4);
        const __m128i n = Op::apply(_mm_cvtsi32_si128(int(t)), _mm_cvtsi32_si128(int(d)), c);
        store_pixel(out + x * 4, (std::uint32_t(_mm_cvtsi128_si32(n)) & kColour) | (d & ~kColour));
    }
}

template <class Op, bool Keyed>
void combine_sse2(const std::uint32_t* texels, std::uint8_t* out, int count, const OpContext& c) {
    const __m128i colour = _mm_set1_epi32(int(kColour));
    const __m128i key = _mm_set1_epi32(int(c.key));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i t = _mm_load_si128(reinterpret_cast<const __m128i*>(texels + x));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x * 4));
        // Write mask: blue, green and red, and in the keyed loops only where the texel's
        // colour differs from the key.
        __m128i write = colour;
        if constexpr (Keyed)
            write = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(t, colour), key), colour);
        const __m128i n = Op::apply(t, d, c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                         _mm_or_si128(_mm_and_si128(write, n), _mm_andnot_si128(write, d)));
    }
    combine_tail<Op, Keyed>(texels, out, x, count, c);
}
#endif

#if SUNRISE_SIMD_SSE2
// The same for a narrow sprite (the particles' nine pixels), the texels loaded straight into
// the registers: a row buffer read back at once would wait on its small stores.
template <class Op, bool Keyed>
void combine_fetched_sse2(const std::uint32_t* texel_row, const std::uint8_t* column,
                          std::uint8_t* out, int count, const OpContext& c) {
    const __m128i colour = _mm_set1_epi32(int(kColour));
    const __m128i key = _mm_set1_epi32(int(c.key));
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        const __m128i t =
            _mm_setr_epi32(int(texel_row[column[x]]), int(texel_row[column[x + 1]]),
                           int(texel_row[column[x + 2]]), int(texel_row[column[x + 3]]));
        const __m128i d = _mm_loadu_si128(reinterpret_cast<const __m128i*>(out + x * 4));
        __m128i write = colour;
        if constexpr (Keyed)
            write = _mm_andnot_si128(_mm_cmpeq_epi32(_mm_and_si128(t, colour), key), colour);
        const __m128i n = Op::apply(t, d, c);
        _mm_storeu_si128(reinterpret_cast<__m128i*>(out + x * 4),
                         _mm_or_si128(_mm_and_si128(write, n), _mm_andnot_si128(write, d)));
    }
    for (; x < count; ++x) {
        const std::uint32_t t = texel_row[column[x]];
        if (Keyed && (t & kColour) == c.key) continue;
        const std::uint32_t d = load_pixel(out + x * 4);
        const __m128i n = Op::apply(_mm_cvtsi32_si128(int(t)), _mm_cvtsi32_si128(int(d)), c);
        store_pixel(out + x * 4, (std::uint32_t(_mm_cvtsi128_si32(n)) & kColour) | (d & ~kColour));
    }
}
#endif

#if SUNRISE_SIMD_AVX2
// Eight texels combined into the eight pixels at `out`; keyed texels leave their pixels as they
// are, and eight of them leave the screen unread.
template <class Op, bool Keyed>
SUNRISE_TARGET_AVX2 inline void combine8_avx2(__m256i t, std::uint8_t* out, __m256i colour,
                                              __m256i key, const OpContext& c) {
    __m256i write = colour;
    if constexpr (Keyed) {
        write = _mm256_andnot_si256(_mm256_cmpeq_epi32(_mm256_and_si256(t, colour), key), colour);
        if (_mm256_testz_si256(write, write)) return;
    }
    const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out));
    const __m256i n = Op::apply(t, d, c);
    _mm256_storeu_si256(reinterpret_cast<__m256i*>(out), _mm256_blendv_epi8(d, n, write));
}

template <class Op, bool Keyed>
SUNRISE_TARGET_AVX2 void combine_avx2(const std::uint32_t* texels, std::uint8_t* out, int count,
                                      const OpContext& c) {
    const __m256i colour = _mm256_set1_epi32(int(kColour));
    const __m256i key = _mm256_set1_epi32(int(c.key));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m256i t = _mm256_load_si256(reinterpret_cast<const __m256i*>(texels + x));
        combine8_avx2<Op, Keyed>(t, out + x * 4, colour, key, c);
    }
    combine_tail<Op, Keyed>(texels, out, x, count, c);
}
#endif

#if SUNRISE_SIMD_AVX2
// The one-pass loop eight pixels a step, for sprites of any width: each texel loaded straight
// into the register, without a row buffer stored and read back at once.
template <class Op, bool Keyed>
SUNRISE_TARGET_AVX2 void combine_fetched_avx2(const std::uint32_t* texel_row,
                                              const std::uint8_t* column, std::uint8_t* out,
                                              int count, const OpContext& c) {
    const __m256i colour = _mm256_set1_epi32(int(kColour));
    const __m256i key = _mm256_set1_epi32(int(c.key));
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        const __m128i lo =
            _mm_setr_epi32(int(texel_row[column[x]]), int(texel_row[column[x + 1]]),
                           int(texel_row[column[x + 2]]), int(texel_row[column[x + 3]]));
        const __m128i hi =
            _mm_setr_epi32(int(texel_row[column[x + 4]]), int(texel_row[column[x + 5]]),
                           int(texel_row[column[x + 6]]), int(texel_row[column[x + 7]]));
        const __m256i t = _mm256_inserti128_si256(_mm256_castsi128_si256(lo), hi, 1);
        combine8_avx2<Op, Keyed>(t, out + x * 4, colour, key, c);
    }
    for (; x < count; ++x) {
        const std::uint32_t t = texel_row[column[x]];
        if (Keyed && (t & kColour) == c.key) continue;
        const std::uint32_t d = load_pixel(out + x * 4);
        const __m128i n = Op::apply(_mm_cvtsi32_si128(int(t)), _mm_cvtsi32_si128(int(d)), c);
        store_pixel(out + x * 4, (std::uint32_t(_mm_cvtsi128_si32(n)) & kColour) | (d & ~kColour));
    }
}
#endif

// The combining loop of each operation, in the order of PixelOp.
using CombineSet = std::array<CombineFn, 8>;

CombineSet combine_set(Level level) {
#if SUNRISE_SIMD_AVX2
    if (level >= Level::kAvx2)
        return {combine_avx2<Copy, false>,  combine_avx2<Copy, true>, combine_avx2<Add, false>,
                combine_avx2<Add, true>,    combine_avx2<Sub, false>, combine_avx2<Sub, true>,
                combine_avx2<Blend, false>, combine_avx2<Blend, true>};
#endif
#if SUNRISE_SIMD_SSE2
    if (level >= Level::kSse2)
        return {combine_sse2<Copy, false>,  combine_sse2<Copy, true>, combine_sse2<Add, false>,
                combine_sse2<Add, true>,    combine_sse2<Sub, false>, combine_sse2<Sub, true>,
                combine_sse2<Blend, false>, combine_sse2<Blend, true>};
#endif
    (void)level;
    return {combine_portable<op_copy>,  combine_portable<keyed<op_copy>>,
            combine_portable<op_add>,   combine_portable<keyed<op_add>>,
            combine_portable<op_sub>,   combine_portable<keyed<op_sub>>,
            combine_portable<op_blend>, combine_portable<keyed<op_blend>>};
}

// The one-pass loops of narrow sprites (with AVX2 of every sprite), in the order of PixelOp (none
// at the portable level).
using CombineFetchedFn = void (*)(const std::uint32_t* texel_row, const std::uint8_t* column,
                                  std::uint8_t* out, int count, const OpContext& c);
using CombineFetchedSet = std::array<CombineFetchedFn, 8>;

CombineFetchedSet combine_fetched_set(Level level) {
#if SUNRISE_SIMD_AVX2
    if (level >= Level::kAvx2)
        return {combine_fetched_avx2<Copy, false>,  combine_fetched_avx2<Copy, true>,
                combine_fetched_avx2<Add, false>,   combine_fetched_avx2<Add, true>,
                combine_fetched_avx2<Sub, false>,   combine_fetched_avx2<Sub, true>,
                combine_fetched_avx2<Blend, false>, combine_fetched_avx2<Blend, true>};
#endif
#if SUNRISE_SIMD_SSE2
    if (level >= Level::kSse2)
        return {combine_fetched_sse2<Copy, false>,  combine_fetched_sse2<Copy, true>,
                combine_fetched_sse2<Add, false>,   combine_fetched_sse2<Add, true>,
                combine_fetched_sse2<Sub, false>,   combine_fetched_sse2<Sub, true>,
                combine_fetched_sse2<Blend, false>, combine_fetched_sse2<Blend, true>};
#endif
    (void)level;
    return {};
}

// ---- Fetching ----
// The texture column of each screen column of the placement: u steps by zoom_x and wraps at 16
// bits, the same for every row.
void column_texels(const Placement& pl, std::uint16_t zoom_x, std::uint8_t* column) {
    std::uint16_t u = pl.u_start;
    for (int x = 0; x < pl.width; ++x, u = std::uint16_t(u + zoom_x))
        column[x] = std::uint8_t(u >> 8);
}

// Texel offsets (in pixels) into one texture row, gathered.
using FetchRowFn = void (*)(const std::uint32_t* texel_row, const std::uint8_t* column, int count,
                            std::uint32_t* out);

void fetch_row_portable(const std::uint32_t* texel_row, const std::uint8_t* column, int count,
                        std::uint32_t* out) {
    for (int x = 0; x < count; ++x) out[x] = texel_row[column[x]];
}

// A turned view, as draw_rotated_texture writes it: the texel at rectangle row r, column c is
// source texel ((v & 0xFF00) | (u >> 8)) with u = u_start + r du_dy + c du_dx and likewise v, all
// wrapping at 16 bits. Per screen column the c part is kept (u_part, v_part); per row the r part
// is added. A column whose texel lies left of the rectangle's first column belongs to the
// rectangle's row above (the rectangle's rows are 256 apart, so it wraps into the next row), so
// its parts carry one row step less.
struct TurnedColumns {
    alignas(32) std::array<std::uint16_t, kMaxColumns> u_part, v_part;
    std::array<std::uint8_t, kMaxColumns>
        lower;  // 1: the texel's own row; 2: the row above; 0: none
};

using FetchTurnedFn = void (*)(const std::uint32_t* texels, std::uint16_t u_row,
                               std::uint16_t v_row, const std::uint16_t* u_part,
                               const std::uint16_t* v_part, int count, std::uint32_t* out);

void fetch_turned_portable(const std::uint32_t* texels, std::uint16_t u_row, std::uint16_t v_row,
                           const std::uint16_t* u_part, const std::uint16_t* v_part, int count,
                           std::uint32_t* out) {
    for (int x = 0; x < count; ++x) {
        const std::uint16_t u = std::uint16_t(u_row + u_part[x]);
        const std::uint16_t v = std::uint16_t(v_row + v_part[x]);
        out[x] = texels[(v & 0xFF00) | (u >> 8)];
    }
}

#if SUNRISE_SIMD_SSE2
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
#endif

// ---- Keyed copies under what is already written ----
// Writes texel x over out's pixel x where done[x] is 0 and the texel is not the key, marking
// done[x] 0xFF; the fourth byte is kept. Steps whose pixels are all done are not read.
using CombineUnderFn = void (*)(const std::uint32_t* texels, std::uint8_t* out, std::uint8_t* done,
                                int count, std::uint32_t key);

[[gnu::always_inline]] inline void combine_under_tail(const std::uint32_t* texels,
                                                      std::uint8_t* out, std::uint8_t* done, int x,
                                                      int count, std::uint32_t key) {
    for (; x < count; ++x) {
        if (done[x] != 0) continue;
        const std::uint32_t t = texels[x];
        if ((t & kColour) == key) continue;
        store_pixel(out + x * 4, (t & kColour) | (load_pixel(out + x * 4) & ~kColour));
        done[x] = 0xFF;
    }
}

void combine_under_portable(const std::uint32_t* texels, std::uint8_t* out, std::uint8_t* done,
                            int count, std::uint32_t key) {
    combine_under_tail(texels, out, done, 0, count, key);
}

#if SUNRISE_SIMD_SSE2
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
#endif

#if SUNRISE_SIMD_AVX2
SUNRISE_TARGET_AVX2 void combine_under_avx2(const std::uint32_t* texels, std::uint8_t* out,
                                            std::uint8_t* done, int count, std::uint32_t key) {
    const __m256i colour = _mm256_set1_epi32(int(kColour));
    const __m256i keys = _mm256_set1_epi32(int(key));
    const __m256i ones = _mm256_set1_epi32(-1);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        std::uint64_t eight;
        std::memcpy(&eight, done + x, 8);
        if (eight == ~std::uint64_t(0)) continue;
        const __m256i marks = _mm256_cvtepi8_epi32(_mm_cvtsi64_si128(std::int64_t(eight)));
        const __m256i t = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(texels + x));
        const __m256i write = _mm256_andnot_si256(
            _mm256_or_si256(marks, _mm256_cmpeq_epi32(_mm256_and_si256(t, colour), keys)), ones);
        const __m256i d = _mm256_loadu_si256(reinterpret_cast<const __m256i*>(out + x * 4));
        _mm256_storeu_si256(reinterpret_cast<__m256i*>(out + x * 4),
                            _mm256_blendv_epi8(d, t, _mm256_and_si256(write, colour)));
        const __m256i now = _mm256_or_si256(marks, write);
        __m128i packed =
            _mm_packs_epi32(_mm256_castsi256_si128(now), _mm256_extracti128_si256(now, 1));
        packed = _mm_packs_epi16(packed, packed);
        _mm_storel_epi64(reinterpret_cast<__m128i*>(done + x), packed);
    }
    combine_under_tail(texels, out, done, x, count, key);
}
#endif

// The turned texels of `count` columns fetched and written under what is done, in one pass;
// steps of eight done pixels are skipped.
// The texels whose colour is not the key lie in rows [row, row + rows) and columns
// [col, col + cols) of the texture; rows is 0 when there are none.
struct KeyBounds {
    std::uint16_t row = 0, rows = 256, col = 0, cols = 256;
};
using KeyBoundsFn = KeyBounds (*)(const std::uint32_t* texels, std::uint32_t key);

using CopyUnderTurnedFn = void (*)(const std::uint32_t* texels, std::uint16_t u_row,
                                   std::uint16_t v_row, const std::uint16_t* u_part,
                                   const std::uint16_t* v_part, std::uint8_t* out,
                                   std::uint8_t* done, int count, std::uint32_t key,
                                   const KeyBounds& bounds);

#if SUNRISE_SIMD_AVX2
// Without marks (Marked false, done not read) it is the plain keyed copy of the turned texels.
template <bool Marked>
SUNRISE_TARGET_AVX2 void copy_under_turned_avx2(const std::uint32_t* texels, std::uint16_t u_row,
                                                std::uint16_t v_row, const std::uint16_t* u_part,
                                                const std::uint16_t* v_part, std::uint8_t* out,
                                                std::uint8_t* done, int count, std::uint32_t key,
                                                const KeyBounds& bounds) {
    const __m128i row0 = _mm_set1_epi16(std::int16_t(bounds.row)),
                  row_last = _mm_set1_epi16(std::int16_t(bounds.rows - 1));
    const __m128i col0 = _mm_set1_epi16(std::int16_t(bounds.col)),
                  col_last = _mm_set1_epi16(std::int16_t(bounds.cols - 1));
    const __m128i u0 = _mm_set1_epi16(std::int16_t(u_row)),
                  v0 = _mm_set1_epi16(std::int16_t(v_row));
    const __m128i high = _mm_set1_epi16(std::int16_t(0xFF00));
    const __m256i colour = _mm256_set1_epi32(int(kColour));
    const __m256i keys = _mm256_set1_epi32(int(key));
    const __m256i ones = _mm256_set1_epi32(-1);
    int x = 0;
    for (; x + 8 <= count; x += 8) {
        __m256i marks = _mm256_setzero_si256();
        if constexpr (Marked) {
            std::uint64_t eight;
            std::memcpy(&eight, done + x, 8);
            if (eight == ~std::uint64_t(0)) continue;
            marks = _mm256_cvtepi8_epi32(_mm_cvtsi64_si128(std::int64_t(eight)));
        }
        const __m128i u =
            _mm_add_epi16(u0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(u_part + x)));
        const __m128i v =
            _mm_add_epi16(v0, _mm_loadu_si128(reinterpret_cast<const __m128i*>(v_part + x)));
        // Eight texels outside the bounds are all the key: nothing to write.
        const __m128i row = _mm_sub_epi16(_mm_srli_epi16(v, 8), row0);
        const __m128i col = _mm_sub_epi16(_mm_srli_epi16(u, 8), col0);
        const __m128i inside = _mm_and_si128(_mm_cmpeq_epi16(_mm_min_epu16(row, row_last), row),
                                             _mm_cmpeq_epi16(_mm_min_epu16(col, col_last), col));
        if (_mm_testz_si128(inside, inside)) continue;
        const __m128i index = _mm_or_si128(_mm_and_si128(v, high), _mm_srli_epi16(u, 8));
        // The texels loaded one by one straight into the register: no row buffer to store and
        // read back at once.
        const std::uint64_t a = std::uint64_t(_mm_cvtsi128_si64(index));
        const std::uint64_t b = std::uint64_t(_mm_extract_epi64(index, 1));
        const __m128i t_lo =
            _mm_setr_epi32(int(texels[a & 0xFFFF]), int(texels[(a >> 16) & 0xFFFF]),
                           int(texels[(a >> 32) & 0xFFFF]), int(texels[a >> 48]));
        const __m128i t_hi =
            _mm_setr_epi32(int(texels[b & 0xFFFF]), int(texels[(b >> 16) & 0xFFFF]),
                           int(texels[(b >> 32) & 0xFFFF]), int(texels[b >> 48]));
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
    for (; x < count; ++x) {
        if (Marked && done[x] != 0) continue;
        const std::uint16_t u = std::uint16_t(u_row + u_part[x]);
        const std::uint16_t v = std::uint16_t(v_row + v_part[x]);
        const std::uint32_t t = texels[(v & 0xFF00) | (u >> 8)];
        if ((t & kColour) == key) continue;
        store_pixel(out + x * 4, (t & kColour) | (load_pixel(out + x * 4) & ~kColour));
        if (Marked) done[x] = 0xFF;
    }
}

// Lanes of the eight texels at p whose colour is not the key.
SUNRISE_TARGET_AVX2 inline __m256i other_than_key(const std::uint32_t* p, __m256i keys) {
    const __m256i t = _mm256_load_si256(reinterpret_cast<const __m256i*>(p));
    return _mm256_xor_si256(
        _mm256_cmpeq_epi32(_mm256_and_si256(t, _mm256_set1_epi32(int(kColour))), keys),
        _mm256_set1_epi32(-1));
}

SUNRISE_TARGET_AVX2 inline bool row_has_other(const std::uint32_t* row, __m256i keys) {
    __m256i any = _mm256_setzero_si256();
    for (int k = 0; k < 256; k += 8) any = _mm256_or_si256(any, other_than_key(row + k, keys));
    return !_mm256_testz_si256(any, any);
}

// The lanes of the block of columns [k, k + 8) that hold another colour in rows [top, bottom].
SUNRISE_TARGET_AVX2 inline unsigned block_lanes(const std::uint32_t* texels, int k, int top,
                                                int bottom, __m256i keys) {
    __m256i any = _mm256_setzero_si256();
    for (int r = top; r <= bottom; ++r)
        any = _mm256_or_si256(any, other_than_key(texels + r * 256 + k, keys));
    return unsigned(_mm256_movemask_ps(_mm256_castsi256_ps(any)));
}

// Rows scanned from the top and from the bottom until one holds a texel other than the key, then
// blocks of eight columns over the rows between, from the left and from the right: a texture
// that is the key but for its middle costs the rows and columns around it.
SUNRISE_TARGET_AVX2 KeyBounds key_bounds_avx2(const std::uint32_t* texels, std::uint32_t key) {
    const __m256i keys = _mm256_set1_epi32(int(key));
    int top = 0;
    while (top < 256 && !row_has_other(texels + top * 256, keys)) ++top;
    if (top == 256) return {0, 0, 0, 0};
    int bottom = 255;
    while (!row_has_other(texels + bottom * 256, keys)) --bottom;
    int left = 0;
    unsigned lanes = 0;
    while ((lanes = block_lanes(texels, left, top, bottom, keys)) == 0) left += 8;
    left += __builtin_ctz(lanes);
    int right = 248;
    while ((lanes = block_lanes(texels, right, top, bottom, keys)) == 0) right -= 8;
    right += 31 - __builtin_clz(lanes);
    return {std::uint16_t(top), std::uint16_t(bottom - top + 1), std::uint16_t(left),
            std::uint16_t(right - left + 1)};
}
#endif

// The loops of one level.
struct LevelLoops {
    CombineSet combine;
    CombineFetchedSet combine_fetched;
    FetchRowFn fetch_row;
    FetchTurnedFn fetch_turned;
    CombineUnderFn combine_under;
    CopyUnderTurnedFn copy_under_turned;  // none below AVX2
    CopyUnderTurnedFn copy_keyed_turned;  // the same without marks; none below AVX2
    KeyBoundsFn key_bounds;               // for copy_keyed_turned; none below AVX2
};

// The texels are fetched one by one at every level: the processor's gather instructions measured
// slower here than single loads.
LevelLoops loops_at(Level level) {
    LevelLoops loops{combine_set(level),
                     combine_fetched_set(level),
                     fetch_row_portable,
                     fetch_turned_portable,
                     combine_under_portable,
                     nullptr,
                     nullptr,
                     nullptr};
#if SUNRISE_SIMD_SSE2
    if (level >= Level::kSse2) {
        loops.fetch_turned = fetch_turned_sse2;
        loops.combine_under = combine_under_sse2;
    }
#endif
#if SUNRISE_SIMD_AVX2
    if (level >= Level::kAvx2) {
        loops.combine_under = combine_under_avx2;
        loops.copy_under_turned = copy_under_turned_avx2<true>;
        loops.copy_keyed_turned = copy_under_turned_avx2<false>;
        loops.key_bounds = key_bounds_avx2;
    }
#endif
    return loops;
}

const LevelLoops& loops_of(Level level) {
    static const std::array<LevelLoops, 3> all = {loops_at(Level::kPortable),
                                                  loops_at(Level::kSse2), loops_at(Level::kAvx2)};
    return all[std::size_t(level)];
}

const std::uint32_t* texel_words(const gfx::Texture& texture) {
    // The texture's bytes are 64-byte aligned whole pixels.
    return reinterpret_cast<const std::uint32_t*>(texture.bytes.data());
}

// Keeps the rows of the placement inside the band, the texture rows stepping on as they would.
bool clip_to_band(Placement& pl, std::uint16_t zoom_y, ScreenBand band) {
    if (pl.top < band.top) {
        const int skip = band.top - pl.top;
        pl.v_start = std::uint16_t(pl.v_start + std::uint32_t(skip) * zoom_y);
        pl.top = band.top;
        pl.rows -= skip;
    }
    pl.rows = std::min(pl.rows, band.bottom - pl.top);
    return pl.rows > 0;
}

void draw_sprite(Level level, const gfx::Texture& source, gfx::ScreenBuffer& destination,
                 SpriteParams& params, ScreenBand band = {}) {
    Placement pl;
    if (!place(params, pl) || !clip_to_band(pl, params.zoom_y, band)) return;
    const OpContext c = context(params);
    const LevelLoops& loops = loops_of(level);
    const CombineFn combine = loops.combine[std::size_t(params.pixel_op) & 7];
    std::array<std::uint8_t, kMaxColumns> column;
    column_texels(pl, params.zoom_x, column.data());
    const std::uint32_t* words = texel_words(source);
    std::uint16_t v = pl.v_start;
    const CombineFetchedFn narrow = loops.combine_fetched[std::size_t(params.pixel_op) & 7];
    // With AVX2 every width takes the one-pass loop.
    if (narrow != nullptr && (pl.width <= kNarrow || level >= Level::kAvx2)) {
        for (int r = 0; r < pl.rows; ++r, v = std::uint16_t(v + params.zoom_y))
            narrow(words + (v >> 8) * 256, column.data(), destination.at(pl.left, pl.top + r),
                   pl.width, c);
        return;
    }
    alignas(32) TexelRow texels;
    for (int r = 0; r < pl.rows; ++r, v = std::uint16_t(v + params.zoom_y)) {
        loops.fetch_row(words + (v >> 8) * 256, column.data(), pl.width, texels.data());
        combine(texels.data(), destination.at(pl.left, pl.top + r), pl.width, c);
    }
}

// What a rotation call would draw: its rows, width and set-up, and the first texel it writes.
struct TurnedRectangle {
    bool drawn;
    int rows, width, first;
    RotationSetup setup;
};

int count16(std::int16_t n) {
    return n == 0 ? 65536 : std::uint16_t(n);
}

TurnedRectangle turned_rectangle(int x, int y, RotationParams& rotation) {
    const int rows = count16(rotation.height);
    const int width = count16(rotation.width);
    rotation.height = 0;
    if (rotation.stride != 256 || width > 256)
        throw std::invalid_argument(
            "a turned sprite needs rows 256 texels apart, at most 256 wide");
    const int first = (y & 255) * 256 + (x & 255);
    // The same fit as draw_rotated_texture's: the last texel must lie inside the texture.
    const bool drawn = (long long)(rows - 1) * 256 + width <= 65536 - first;
    return {drawn, rows, width, first, rotation_setup(rotation)};
}

// The columns of a turned sprite fall into runs alike: turned on the texel's own row, on the row
// above, or not turned at all (scratch's own texel); a row fetches each run at once.
struct Run {
    int begin, end, part;
};

// Everything a turned sprite's rows need, worked out once per call.
struct TurnedPlan {
    Placement pl;
    OpContext c;
    std::uint16_t zoom_y;
    int x0, y0, rect_rows;
    RotationSetup s;
    const std::uint32_t* words;     // the turned source
    const std::uint32_t* backdrop;  // scratch
    std::array<std::uint8_t, kMaxColumns> column;
    TurnedColumns turned;
    std::array<Run, kMaxColumns> runs;
    int run_count;
};

// Fills `plan` for a rectangle; false when the sprite draws nothing in the band. A rectangle
// that would not be drawn leaves the sprite scratch's own texels: one run that is not turned.
bool plan_turned(const TurnedRectangle& rect, const gfx::Texture& source,
                 const gfx::Texture& scratch, SpriteParams& params, ScreenBand band,
                 TurnedPlan& plan) {
    Placement& pl = plan.pl;
    if (!place(params, pl) || !clip_to_band(pl, params.zoom_y, band)) return false;
    plan.c = context(params);
    plan.zoom_y = params.zoom_y;
    column_texels(pl, params.zoom_x, plan.column.data());
    plan.words = texel_words(source);
    plan.backdrop = texel_words(scratch);
    if (!rect.drawn) {
        plan.x0 = plan.y0 = plan.rect_rows = 0;
        plan.s = {};
        plan.runs[0] = {0, pl.width, 0};
        plan.run_count = 1;
        return true;
    }
    // Texel (tx, ty) of scratch lies (ty - y0) * 256 + (tx - x0) texels past the rectangle's
    // first: in rectangle row ty - y0 + ((tx - x0) >> 8), column (tx - x0) & 255.
    plan.x0 = rect.first & 255, plan.y0 = rect.first >> 8;
    plan.rect_rows = rect.rows;
    plan.s = rect.setup;
    const RotationSetup& s = plan.s;
    int run_count = 0;
    for (int k = 0; k < pl.width; ++k) {
        const int along = plan.column[k] - plan.x0;
        const int c_in = along & 255;
        const bool above = along < 0;
        const std::uint16_t back = above ? std::uint16_t(s.du_dy) : 0;
        const std::uint16_t back_v = above ? std::uint16_t(s.dv_dy) : 0;
        plan.turned.u_part[k] = std::uint16_t(c_in * s.du_dx - back);
        plan.turned.v_part[k] = std::uint16_t(c_in * s.dv_dx - back_v);
        const int part = c_in < rect.width ? (above ? 2 : 1) : 0;
        if (run_count > 0 && plan.runs[run_count - 1].part == part)
            plan.runs[run_count - 1].end = k + 1;
        else
            plan.runs[run_count++] = {k, k + 1, part};
    }
    plan.run_count = run_count;
    return true;
}

// The texels of the placement's columns [begin, end) in the row whose texture coordinate is v,
// into texels[begin, end).
// Where a row of the placement meets the rectangle: the rectangle rows of its columns and the
// texture coordinates of their first column.
struct RowCoords {
    int ty;
    bool own_in, above_in;
    std::uint16_t u_row, v_row;
};

RowCoords row_coords(const TurnedPlan& plan, std::uint16_t v) {
    const int ty = v >> 8;
    const int own = ty - plan.y0;  // the rectangle row of the columns that are not above
    return {ty, own >= 0 && own < plan.rect_rows, own - 1 >= 0 && own - 1 < plan.rect_rows,
            std::uint16_t(plan.s.u_start + own * plan.s.du_dy),
            std::uint16_t(plan.s.v_start + own * plan.s.dv_dy)};
}

bool turned_in(const Run& run, const RowCoords& rc) {
    return (run.part == 1 && rc.own_in) || (run.part == 2 && rc.above_in);
}

// The texels of the placement's columns [begin, end) in the row whose texture coordinate is v,
// into texels[begin, end).
void fetch_planned(const LevelLoops& loops, const TurnedPlan& plan, std::uint16_t v, int begin,
                   int end, std::uint32_t* texels) {
    const RowCoords rc = row_coords(plan, v);
    for (int n = 0; n < plan.run_count; ++n) {
        const Run& run = plan.runs[n];
        const int b = std::max(run.begin, begin), e = std::min(run.end, end);
        if (b >= e) continue;
        if (turned_in(run, rc))
            loops.fetch_turned(plan.words, rc.u_row, rc.v_row, plan.turned.u_part.data() + b,
                               plan.turned.v_part.data() + b, e - b, texels + b);
        else
            loops.fetch_row(plan.backdrop + rc.ty * 256, plan.column.data() + b, e - b, texels + b);
    }
}

void draw_turned(Level level, const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                 RotationParams& rotation, gfx::ScreenBuffer& destination, SpriteParams& params,
                 ScreenBand band = {}) {
    const TurnedRectangle rect = turned_rectangle(x, y, rotation);
    if (!rect.drawn) return draw_sprite(level, scratch, destination, params, band);
    TurnedPlan plan;
    if (!plan_turned(rect, source, scratch, params, band, plan)) return;
    const Placement& pl = plan.pl;
    const LevelLoops& loops = loops_of(level);
    const CombineFn combine = loops.combine[std::size_t(params.pixel_op) & 7];
    alignas(32) TexelRow texels;
    std::uint16_t v = pl.v_start;
    if (params.pixel_op == PixelOp::kCopyKeyed && loops.copy_keyed_turned != nullptr) {
        // Turned runs fetched into the registers and copied at once, where the source is not
        // all key; the others as below.
        // Looked for only when the whole texture is turned (the logo, the title): around a
        // smaller view, as the sun's, the scan measured slower than what it skipped.
        const bool whole = rect.rows == 256 && rect.width == 256;
        const KeyBounds bounds = whole ? loops.key_bounds(plan.words, plan.c.key) : KeyBounds{};
        for (int r = 0; r < pl.rows; ++r, v = std::uint16_t(v + params.zoom_y)) {
            std::uint8_t* out = destination.at(pl.left, pl.top + r);
            const RowCoords rc = row_coords(plan, v);
            for (int n = 0; n < plan.run_count; ++n) {
                const Run& run = plan.runs[n];
                const int b = run.begin, count = run.end - run.begin;
                if (turned_in(run, rc)) {
                    loops.copy_keyed_turned(plan.words, rc.u_row, rc.v_row,
                                            plan.turned.u_part.data() + b,
                                            plan.turned.v_part.data() + b, out + b * 4, nullptr,
                                            count, plan.c.key, bounds);
                } else {
                    // From the buffer's start: the combining loops read it aligned.
                    loops.fetch_row(plan.backdrop + rc.ty * 256, plan.column.data() + b, count,
                                    texels.data());
                    combine(texels.data(), out + b * 4, count, plan.c);
                }
            }
        }
        return;
    }
    for (int r = 0; r < pl.rows; ++r, v = std::uint16_t(v + params.zoom_y)) {
        fetch_planned(loops, plan, v, 0, pl.width, texels.data());
        combine(texels.data(), destination.at(pl.left, pl.top + r), pl.width, plan.c);
    }
}

// A stack of keyed copies drawn from the top down, one sprite at a time over the band: `done`
// marks (0xFF) the pixels that a later sprite has already written, and a sprite fetches and
// writes only the others. Whole sprites in turn, not rows, so that what a sprite skips depends on
// the sprites before it alone and never waits for texels still on their way.
// What a stack's call works with, kept between calls (one set for each thread that draws bands):
// the photo wall asks for it every frame, and fresh buffers cost clearing and fresh pages.
struct Kept {
    std::vector<TurnedRectangle> rects;
    std::vector<TurnedPlan> plans;
    std::vector<const TurnedPlan*> drawn;
    std::vector<std::uint8_t> done;
};

Kept& kept_for_this_thread() {
    thread_local Kept kept;
    return kept;
}

void draw_turned_stack(Level level, std::span<TurnedSprite> sprites, const gfx::Texture& scratch,
                       gfx::ScreenBuffer& destination, ScreenBand band) {
    for (const TurnedSprite& sprite : sprites)
        if (sprite.params.pixel_op != PixelOp::kCopyKeyed)
            throw std::invalid_argument("a stack of turned sprites holds keyed copies only");
    Kept& kept = kept_for_this_thread();
    std::vector<TurnedRectangle>& rects = kept.rects;
    std::vector<TurnedPlan>& plans = kept.plans;
    std::vector<const TurnedPlan*>& drawn = kept.drawn;  // top first
    rects.clear();
    drawn.clear();
    for (TurnedSprite& sprite : sprites)
        rects.push_back(turned_rectangle(sprite.x, sprite.y, sprite.rotation));
    plans.assign(sprites.size(), TurnedPlan{});
    for (std::size_t i = sprites.size(); i-- > 0;)
        if (plan_turned(rects[i], *sprites[i].source, scratch, sprites[i].params, band, plans[i]))
            drawn.push_back(&plans[i]);
    if (drawn.empty()) return;
    const LevelLoops& loops = loops_of(level);
    constexpr int kStep = 8;  // pixels that are fetched, or skipped, together
    // The sources' bounds are not looked for: the pictures of a stack cover each other and
    // measured slower with the scan than without.
    const KeyBounds whole;
    // Row-major marks, and room for the last step of the last row.
    std::vector<std::uint8_t>& done = kept.done;
    done.assign(std::size_t(band.bottom - band.top) * kScreenW + kStep, 0);
    alignas(32) TexelRow texels{};
    for (const TurnedPlan* plan : drawn) {
        const Placement& pl = plan->pl;
        std::uint16_t v = pl.v_start;
        for (int y = pl.top; y < pl.top + pl.rows; ++y, v = std::uint16_t(v + plan->zoom_y)) {
            std::uint8_t* row_done = done.data() + std::size_t(y - band.top) * kScreenW + pl.left;
            std::uint8_t* out = destination.at(pl.left, y);
            if (loops.copy_under_turned != nullptr) {
                // Turned runs fetch and write in one pass, skipping what is done lane by lane.
                const RowCoords rc = row_coords(*plan, v);
                for (int n = 0; n < plan->run_count; ++n) {
                    const Run& run = plan->runs[n];
                    const int b = run.begin, count = run.end - run.begin;
                    if (turned_in(run, rc)) {
                        loops.copy_under_turned(plan->words, rc.u_row, rc.v_row,
                                                plan->turned.u_part.data() + b,
                                                plan->turned.v_part.data() + b, out + b * 4,
                                                row_done + b, count, plan->c.key, whole);
                    } else {
                        loops.fetch_row(plan->backdrop + rc.ty * 256, plan->column.data() + b,
                                        count, texels.data() + b);
                        loops.combine_under(texels.data() + b, out + b * 4, row_done + b, count,
                                            plan->c.key);
                    }
                }
                continue;
            }
            // Fetched in spans of steps that hold a pixel still to write.
            int span = -1;
            for (int k = 0; k < pl.width; k += kStep) {
                // A last step shorter than kStep reads marks past the sprite's columns: at worst
                // it fetches texels it will not write.
                std::uint64_t marks;
                std::memcpy(&marks, row_done + k, sizeof marks);
                const bool open = marks != ~std::uint64_t(0);
                if (open && span < 0) span = k;
                if (!open && span >= 0) {
                    fetch_planned(loops, *plan, v, span, k, texels.data());
                    span = -1;
                }
            }
            if (span >= 0) fetch_planned(loops, *plan, v, span, pl.width, texels.data());
            loops.combine_under(texels.data(), out, row_done, pl.width, plan->c.key);
        }
    }
}

Level chosen_level() {
    return base::simd::best_level();
}

}  // namespace

void prepare_sprite_stack(std::size_t sprites) {
    Kept& kept = kept_for_this_thread();
    kept.rects.reserve(sprites);
    kept.plans.resize(sprites);
    kept.drawn.reserve(sprites);
    kept.done.resize(std::size_t(gfx::ScreenBuffer::kHeight) * kScreenW + 8);
}

void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    static const Level level = chosen_level();
    draw_sprite(level, source, destination, params);
}

void draw_turned_sprite(const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                        RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    static const Level level = chosen_level();
    draw_turned(level, source, scratch, x, y, rotation, destination, params);
}

void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params, ScreenBand band) {
    static const Level level = chosen_level();
    draw_sprite(level, source, destination, params, band);
}

void draw_turned_sprite(const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                        RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params, ScreenBand band) {
    static const Level level = chosen_level();
    draw_turned(level, source, scratch, x, y, rotation, destination, params, band);
}

void draw_turned_sprite_stack(std::span<TurnedSprite> sprites, const gfx::Texture& scratch,
                              gfx::ScreenBuffer& destination, ScreenBand band) {
    static const Level level = chosen_level();
    draw_turned_stack(level, sprites, scratch, destination, band);
}

namespace detail {
void draw_turned_sprite_stack(Level level, std::span<TurnedSprite> sprites,
                              const gfx::Texture& scratch, gfx::ScreenBuffer& destination,
                              ScreenBand band) {
    draw_turned_stack(std::min(level, base::simd::best_level()), sprites, scratch, destination,
                      band);
}
void draw_scaled_sprite(Level level, const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    draw_sprite(std::min(level, base::simd::best_level()), source, destination, params);
}
void draw_turned_sprite(Level level, const gfx::Texture& source, const gfx::Texture& scratch, int x,
                        int y, RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    draw_turned(std::min(level, base::simd::best_level()), source, scratch, x, y, rotation,
                destination, params);
}
}  // namespace detail

namespace reference {

void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    Placement pl;
    if (!place(params, pl)) return;
    const OpContext c = context(params);
    const PixelFn op = reference_op(params.pixel_op);
    std::uint8_t* d = destination.at(pl.left, pl.top);
    std::uint16_t v = pl.v_start;
    for (int r = 0; r < pl.rows; ++r) {
        std::uint16_t u = pl.u_start;
        for (int x = 0; x < pl.width; ++x) {
            const std::uint8_t* t = source.bytes.data() + ((v >> 8) * 256 + (u >> 8)) * 4;
            u = std::uint16_t(u + params.zoom_x);
            op(t, d, c);
            d += 4;
        }
        d += (kScreenW - pl.width) * 4;
        v = std::uint16_t(v + params.zoom_y);
    }
}

void draw_turned_sprite(const gfx::Texture& source, const gfx::Texture& scratch, int x, int y,
                        RotationParams& rotation, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
    auto copy = std::make_unique<gfx::Texture>(scratch);
    reference::draw_rotated_texture(
        source,
        std::span<std::uint8_t>(copy->bytes).subspan((std::size_t(y & 255) * 256 + (x & 255)) * 4),
        rotation);
    reference::draw_scaled_sprite(*copy, destination, params);
}

void draw_turned_sprite_stack(std::span<TurnedSprite> sprites, const gfx::Texture& scratch,
                              gfx::ScreenBuffer& destination) {
    for (TurnedSprite& sprite : sprites)
        reference::draw_turned_sprite(*sprite.source, scratch, sprite.x, sprite.y, sprite.rotation,
                                      destination, sprite.params);
}

}  // namespace reference

}  // namespace fx
