// Scaled sprite blitter: placement and clipping once per call, then one inner loop per pixel
// operation.
#include "fx/sprite.h"

#include "base/simd.h"

namespace fx {

namespace {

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

#if SUNRISE_SIMD_SSE2
// ---- Four pixels at a time: one inner loop per operation. ----
// Each operation combines four texels with four screen pixels and returns the new blue, green and
// red (the fourth byte is restored by the caller).
struct Copy {
    static __m128i apply(__m128i t, __m128i, const OpContext&) { return t; }
};
struct Add {
    static __m128i apply(__m128i t, __m128i d, const OpContext&) { return _mm_adds_epu8(d, t); }
};
struct Sub {
    static __m128i apply(__m128i t, __m128i d, const OpContext&) { return _mm_subs_epu8(d, t); }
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
};

template <class Op, bool Keyed>
void draw_rows(const std::uint8_t* tex, std::uint8_t* dst, const Placement& pl,
               std::uint16_t zoom_x, std::uint16_t zoom_y, const OpContext& c) {
    const __m128i colour = _mm_set1_epi32(int(kColour));
    const __m128i key = _mm_set1_epi32(int(c.key));
    std::uint16_t v = pl.v_start;
    for (int r = 0; r < pl.rows; ++r, v = std::uint16_t(v + zoom_y)) {
        const std::uint8_t* texel_row = tex + (v >> 8) * 1024;
        std::uint8_t* out = dst + ((pl.top + r) * kScreenW + pl.left) * 4;
        std::uint16_t u = pl.u_start;
        int x = 0;
        for (; x + 4 <= pl.width; x += 4) {
            const std::uint32_t t0 = load_pixel(texel_row + (u >> 8) * 4);
            u = std::uint16_t(u + zoom_x);
            const std::uint32_t t1 = load_pixel(texel_row + (u >> 8) * 4);
            u = std::uint16_t(u + zoom_x);
            const std::uint32_t t2 = load_pixel(texel_row + (u >> 8) * 4);
            u = std::uint16_t(u + zoom_x);
            const std::uint32_t t3 = load_pixel(texel_row + (u >> 8) * 4);
            u = std::uint16_t(u + zoom_x);
            const __m128i t = _mm_set_epi32(int(t3), int(t2), int(t1), int(t0));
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
        for (; x < pl.width; ++x) {
            const std::uint32_t t = load_pixel(texel_row + (u >> 8) * 4);
            u = std::uint16_t(u + zoom_x);
            if (Keyed && (t & kColour) == c.key) continue;
            const std::uint32_t d = load_pixel(out + x * 4);
            const __m128i n = Op::apply(_mm_cvtsi32_si128(int(t)), _mm_cvtsi32_si128(int(d)), c);
            store_pixel(out + x * 4,
                        (std::uint32_t(_mm_cvtsi128_si32(n)) & kColour) | (d & ~kColour));
        }
    }
}
#endif

}  // namespace

void draw_scaled_sprite(const gfx::Texture& source, gfx::ScreenBuffer& destination,
                        SpriteParams& params) {
#if SUNRISE_SIMD_SSE2
    Placement pl;
    if (!place(params, pl)) return;
    const OpContext c = context(params);
    const std::uint8_t* tex = source.bytes.data();
    std::uint8_t* dst = destination.bytes.data();
    const std::uint16_t zx = params.zoom_x, zy = params.zoom_y;
    switch (params.pixel_op) {
        case PixelOp::kCopy:
            return draw_rows<Copy, false>(tex, dst, pl, zx, zy, c);
        case PixelOp::kCopyKeyed:
            return draw_rows<Copy, true>(tex, dst, pl, zx, zy, c);
        case PixelOp::kAdd:
            return draw_rows<Add, false>(tex, dst, pl, zx, zy, c);
        case PixelOp::kAddKeyed:
            return draw_rows<Add, true>(tex, dst, pl, zx, zy, c);
        case PixelOp::kSub:
            return draw_rows<Sub, false>(tex, dst, pl, zx, zy, c);
        case PixelOp::kSubKeyed:
            return draw_rows<Sub, true>(tex, dst, pl, zx, zy, c);
        case PixelOp::kBlend:
            return draw_rows<Blend, false>(tex, dst, pl, zx, zy, c);
        case PixelOp::kBlendKeyed:
            return draw_rows<Blend, true>(tex, dst, pl, zx, zy, c);
    }
#else
    reference::draw_scaled_sprite(source, destination, params);
#endif
}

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

}  // namespace reference

}  // namespace fx
