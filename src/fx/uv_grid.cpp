// The grid mapper: 8.8 coordinates stepped across each 8 x 8 block, one texel read per pixel.
#include "fx/uv_grid.h"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

namespace fx {

namespace {

// Byte difference read as -128..127, so interpolation goes the short way round (250 to 5 is +11).
int short_way(std::uint8_t to, std::uint8_t from) {
    return std::int8_t(std::uint8_t(to - from));
}

// 16-bit difference read as signed, then divided by 8 rounding towards minus infinity.
std::uint16_t row_step(std::uint16_t right, std::uint16_t left) {
    return std::uint16_t(std::int16_t(std::uint16_t(right - left)) >> 3);
}

const std::uint8_t* texel(const gfx::Texture& texture, std::uint16_t u, std::uint16_t v) {
    return texture.bytes.data() + ((std::size_t(v >> 8) << 8) | (u >> 8)) * 4;
}

}  // namespace

void draw_uv_grid_reference(const UVGrid& grid, gfx::ScreenBuffer& destination,
                            const gfx::Texture& texture) {
    for (int j = 0; j < 25; ++j) {
        for (int i = 0; i < 40; ++i) {
            const std::uint8_t* tl = grid.entry(i, j);
            const std::uint8_t* tr = grid.entry(i + 1, j);
            const std::uint8_t* bl = grid.entry(i, j + 1);
            const std::uint8_t* br = grid.entry(i + 1, j + 1);
            const std::uint16_t dul = std::uint16_t(short_way(bl[0], tl[0]) * 32);
            const std::uint16_t dvl = std::uint16_t(short_way(bl[1], tl[1]) * 32);
            const std::uint16_t dur = std::uint16_t(short_way(br[0], tr[0]) * 32);
            const std::uint16_t dvr = std::uint16_t(short_way(br[1], tr[1]) * 32);
            std::uint16_t ul = std::uint16_t(tl[0] << 8), vl = std::uint16_t(tl[1] << 8);
            std::uint16_t ur = std::uint16_t(tr[0] << 8), vr = std::uint16_t(tr[1] << 8);
            for (int row = 0; row < 8; ++row) {
                const std::uint16_t du = row_step(ur, ul), dv = row_step(vr, vl);
                std::uint16_t u = ul, v = vl;
                std::uint8_t* out = destination.at(8 * i, 8 * j + row);
                for (int k = 0; k < 8; ++k) {
                    std::memcpy(out + 4 * k, texel(texture, u, v), 4);
                    u = std::uint16_t(u + du);
                    v = std::uint16_t(v + dv);
                }
                ul = std::uint16_t(ul + dul);
                vl = std::uint16_t(vl + dvl);
                ur = std::uint16_t(ur + dur);
                vr = std::uint16_t(vr + dvr);
            }
        }
    }
}

void draw_uv_shade_grid_reference(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                                  const gfx::Texture& texture) {
    for (int j = 0; j < 25; ++j) {
        for (int i = 0; i < 40; ++i) {
            const std::uint8_t* tl = grid.entry(i, j);
            const std::uint8_t* tr = grid.entry(i + 1, j);
            const std::uint8_t* bl = grid.entry(i, j + 1);
            const std::uint8_t* br = grid.entry(i + 1, j + 1);
            const std::uint16_t dul = std::uint16_t(short_way(bl[0], tl[0]) * 32);
            const std::uint16_t dvl = std::uint16_t(short_way(bl[1], tl[1]) * 32);
            const std::uint16_t dur = std::uint16_t(short_way(br[0], tr[0]) * 32);
            const std::uint16_t dvr = std::uint16_t(short_way(br[1], tr[1]) * 32);
            // The shade does not wrap: true signed differences.
            const int dsl = (int(bl[2]) - tl[2]) * 32;
            const int dsr = (int(br[2]) - tr[2]) * 32;
            std::uint16_t ul = std::uint16_t(tl[0] << 8), vl = std::uint16_t(tl[1] << 8);
            std::uint16_t ur = std::uint16_t(tr[0] << 8), vr = std::uint16_t(tr[1] << 8);
            int sl = tl[2] << 8, sr = tr[2] << 8;
            for (int row = 0; row < 8; ++row) {
                const std::uint16_t du = row_step(ur, ul), dv = row_step(vr, vl);
                const int ds = (sr - sl) >> 3;
                std::uint16_t u = ul, v = vl;
                int s = sl;
                std::uint8_t* out = destination.at(8 * i, 8 * j + row);
                for (int k = 0; k < 8; ++k) {
                    const std::uint8_t* t = texel(texture, u, v);
                    const int light = s >> 8;
                    for (int c = 0; c < 3; ++c)
                        out[4 * k + c] = std::uint8_t(std::min(255, t[c] + light));
                    u = std::uint16_t(u + du);
                    v = std::uint16_t(v + dv);
                    s += ds;
                }
                ul = std::uint16_t(ul + dul);
                vl = std::uint16_t(vl + dvl);
                ur = std::uint16_t(ur + dur);
                vr = std::uint16_t(vr + dvr);
                sl += dsl;
                sr += dsr;
            }
        }
    }
}

#if defined(__SSE2__)

namespace {

// One block at a time with the eight rows in the eight 16-bit lanes: the edge values of row r
// are start + r * edge step, exactly as the reference accumulates them (16-bit wrap), and the
// pixel k of every row is row start + k * row step. The lanes give, for each pixel column k, the
// texel index (V & 0xFF00) | (U >> 8) of all eight rows; the shade's high byte comes the same way.
struct BlockLanes {
    alignas(16) std::uint16_t index[8][8];  // [pixel][row]
    alignas(16) std::uint16_t light[8][8];  // [pixel][row], shaded grids only
};

inline __m128i lane_ramp(int start, int step) {
    const __m128i r = _mm_setr_epi16(0, 1, 2, 3, 4, 5, 6, 7);
    return _mm_add_epi16(_mm_set1_epi16(std::int16_t(start)),
                         _mm_mullo_epi16(_mm_set1_epi16(std::int16_t(step)), r));
}

template <int EntryBytes>
inline void block_lanes(const CornerGrid<EntryBytes>& grid, int i, int j, BlockLanes& lanes) {
    const std::uint8_t* tl = grid.entry(i, j);
    const std::uint8_t* tr = grid.entry(i + 1, j);
    const std::uint8_t* bl = grid.entry(i, j + 1);
    const std::uint8_t* br = grid.entry(i + 1, j + 1);
    const __m128i ul = lane_ramp(tl[0] << 8, short_way(bl[0], tl[0]) * 32);
    const __m128i vl = lane_ramp(tl[1] << 8, short_way(bl[1], tl[1]) * 32);
    const __m128i ur = lane_ramp(tr[0] << 8, short_way(br[0], tr[0]) * 32);
    const __m128i vr = lane_ramp(tr[1] << 8, short_way(br[1], tr[1]) * 32);
    const __m128i du = _mm_srai_epi16(_mm_sub_epi16(ur, ul), 3);
    const __m128i dv = _mm_srai_epi16(_mm_sub_epi16(vr, vl), 3);
    const __m128i high = _mm_set1_epi16(std::int16_t(0xFF00));
    __m128i u = ul, v = vl;
    for (int k = 0; k < 8; ++k) {
        _mm_store_si128(reinterpret_cast<__m128i*>(lanes.index[k]),
                        _mm_or_si128(_mm_and_si128(v, high), _mm_srli_epi16(u, 8)));
        u = _mm_add_epi16(u, du);
        v = _mm_add_epi16(v, dv);
    }
    if constexpr (EntryBytes == 3) {
        // The shade runs 0..0xFF00 without wrap. Its edge values are multiples of 32, so the
        // row step (sr - sl) / 8 equals sr / 8 - sl / 8, which 16-bit lanes hold exactly even
        // where the difference itself would not fit.
        const __m128i sl = lane_ramp(tl[2] << 8, (int(bl[2]) - tl[2]) * 32);
        const __m128i sr = lane_ramp(tr[2] << 8, (int(br[2]) - tr[2]) * 32);
        const __m128i ds = _mm_sub_epi16(_mm_srli_epi16(sr, 3), _mm_srli_epi16(sl, 3));
        __m128i shade = sl;
        for (int k = 0; k < 8; ++k) {
            _mm_store_si128(reinterpret_cast<__m128i*>(lanes.light[k]), _mm_srli_epi16(shade, 8));
            shade = _mm_add_epi16(shade, ds);
        }
    }
}

inline std::uint32_t load_texel(const std::uint8_t* texels, unsigned index) {
    std::uint32_t t;
    std::memcpy(&t, texels + std::size_t(index) * 4, 4);
    return t;
}

}  // namespace

void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture) {
    const std::uint8_t* texels = texture.bytes.data();
    BlockLanes lanes;
    for (int j = 0; j < 25; ++j) {
        for (int i = 0; i < 40; ++i) {
            block_lanes(grid, i, j, lanes);
            for (int row = 0; row < 8; ++row) {
                std::uint32_t pixels[8];
                for (int k = 0; k < 8; ++k) pixels[k] = load_texel(texels, lanes.index[k][row]);
                std::memcpy(destination.at(8 * i, 8 * j + row), pixels, sizeof pixels);
            }
        }
    }
}

void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture) {
    const std::uint8_t* texels = texture.bytes.data();
    const __m128i fourth = _mm_set1_epi32(std::int32_t(0xFF000000u));
    BlockLanes lanes;
    for (int j = 0; j < 25; ++j) {
        for (int i = 0; i < 40; ++i) {
            block_lanes(grid, i, j, lanes);
            for (int row = 0; row < 8; ++row) {
                alignas(16) std::uint32_t pixels[8];
                alignas(16) std::uint32_t light[8];
                for (int k = 0; k < 8; ++k) {
                    pixels[k] = load_texel(texels, lanes.index[k][row]);
                    light[k] = lanes.light[k][row] * 0x010101u;
                }
                auto* out = reinterpret_cast<__m128i*>(destination.at(8 * i, 8 * j + row));
                for (int half = 0; half < 2; ++half) {
                    const __m128i lit = _mm_adds_epu8(
                        _mm_load_si128(reinterpret_cast<const __m128i*>(pixels + 4 * half)),
                        _mm_load_si128(reinterpret_cast<const __m128i*>(light + 4 * half)));
                    const __m128i kept = _mm_and_si128(fourth, _mm_loadu_si128(out + half));
                    _mm_storeu_si128(out + half, _mm_or_si128(_mm_andnot_si128(fourth, lit), kept));
                }
            }
        }
    }
}

#else

void draw_uv_grid(const UVGrid& grid, gfx::ScreenBuffer& destination, const gfx::Texture& texture) {
    draw_uv_grid_reference(grid, destination, texture);
}

void draw_uv_shade_grid(const UVShadeGrid& grid, gfx::ScreenBuffer& destination,
                        const gfx::Texture& texture) {
    draw_uv_shade_grid_reference(grid, destination, texture);
}

#endif

}  // namespace fx
