// Pixel converters: the plain reference loops, the word-at-a-time loops the presentation uses, and
// the converter table.
#include "video/convert.h"

#include <cstring>

#include "video/simd/convert.h"

namespace video {

namespace reference {

// Works byte by byte and makes no assumption about pixel layout or alignment. The size is
// multiplied out in 32 bits, so pixel_count times bytes_per_pixel has to stay below 2^32. A count
// of 0 copies nothing.
void copy_pixels(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixel_count,
                 std::uint32_t bytes_per_pixel) {
    const std::uint32_t bytes = pixel_count * bytes_per_pixel;
    for (std::uint32_t i = 0; i < bytes; ++i) destination[i] = source[i];
}

// Keeps the blue, green, red order and drops each pixel's fourth byte. The last parameter is
// unnamed because the output size is fixed here; it is there so that every converter has the one
// PixelConverter signature.
void convert_32_to_24(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4, destination += 3) {
        destination[0] = source[0];
        destination[1] = source[1];
        destination[2] = source[2];
    }
}

void convert_32_to_16(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4, destination += 2) {
        const unsigned b = source[0], g = source[1], r = source[2];
        // Five bits of red, six of green, five of blue; the low bits are cut off, not rounded. Red
        // 255, green 128, blue 8 gives 31 << 11 | 32 << 5 | 1 = 0xFC01.
        const unsigned v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        // Stored a byte at a time, low byte first, so the result depends neither on the host's
        // byte order nor on the destination being aligned to 2.
        destination[0] = std::uint8_t(v);
        destination[1] = std::uint8_t(v >> 8);
    }
}

void convert_32_to_15(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4, destination += 2) {
        const unsigned b = source[0], g = source[1], r = source[2];
        // Five bits for each colour, which leaves bit 15 at 0. Red 255, green 128, blue 8 gives 31
        // << 10 | 16 << 5 | 1 = 0x7E01.
        const unsigned v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        destination[0] = std::uint8_t(v);
        destination[1] = std::uint8_t(v >> 8);
    }
}

void convert_32_to_8(const std::uint8_t* source, std::uint8_t* destination,
                     std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4) {
        const unsigned b = source[0], g = source[1], r = source[2];
        // Red takes the top three bits, green the two in the middle, blue the low three. Red 255,
        // green 128, blue 64 gives 224 | 16 | 2 = 242.
        destination[i] = std::uint8_t((r >> 5) << 5 | (g >> 6) << 3 | (b >> 5));
    }
}

}  // namespace reference

namespace {

// The plain copy for equal depths. Only the library's memcpy, which on some processors slows
// down many times over when the destination sits 16 bytes off the source's alignment (as the
// virtual card's memory does against the work buffer); the vector loops below do not.
void copy_pixels_memcpy(const std::uint8_t* source, std::uint8_t* destination,
                        std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    // The count is widened before the multiplication, so the product is formed in std::size_t. As
    // memcpy requires, the two ranges must not overlap.
    std::memcpy(destination, source, std::size_t(pixel_count) * bytes_per_pixel);
}

// A level's converter: its vector loop over as many pixels as it takes whole steps of, which it
// returns, then the plain loop over the rest.
template <std::uint32_t (*kVectorPart)(const std::uint8_t*, std::uint8_t*, std::uint32_t),
          void (*kPlain)(const std::uint8_t*, std::uint8_t*, std::uint32_t, std::uint32_t),
          std::uint32_t kBytesOut>
void vector_then_plain(const std::uint8_t* source, std::uint8_t* destination,
                       std::uint32_t pixel_count, std::uint32_t) {
    // The vector part must never return more than pixel_count, or the unsigned subtraction below
    // would wrap to a huge remainder. With 10 pixels and steps of 8 it returns 8, and the plain
    // loop does the last 2 from source + 32 and, at 3 bytes out, destination + 24.
    const std::uint32_t i = kVectorPart(source, destination, pixel_count);
    kPlain(source + std::size_t(i) * 4, destination + std::size_t(i) * kBytesOut, pixel_count - i,
           kBytesOut);
}

}  // namespace

namespace detail {
using base::simd::Versions;
// The vector copies go in without vector_then_plain, so each has to deal with its own leftover
// pixels.
const Versions<PixelConverter> kCopyPixels = {
    copy_pixels_memcpy, SUNRISE_SSE2(simd::copy_pixels_sse2), SUNRISE_AVX2(simd::copy_pixels_avx2)};
// The bytes argument must match the output size of the named converter, since it places the
// leftover pixels in the destination. The extra parentheses keep the commas of the template
// arguments from splitting the inner macro's argument.
#define SUNRISE_CONVERTER(name, to, bytes)                                              \
    {                                                                                   \
        reference::name,                                                                \
            SUNRISE_SSE2((vector_then_plain<simd::to##_sse2, reference::name, bytes>)), \
            SUNRISE_AVX2((vector_then_plain<simd::to##_avx2, reference::name, bytes>))  \
    }
const Versions<PixelConverter> kConvert32To24 = SUNRISE_CONVERTER(convert_32_to_24, to_24, 3);
const Versions<PixelConverter> kConvert32To16 = SUNRISE_CONVERTER(convert_32_to_16, to_16, 2);
const Versions<PixelConverter> kConvert32To15 = SUNRISE_CONVERTER(convert_32_to_15, to_15, 2);
const Versions<PixelConverter> kConvert32To8 = SUNRISE_CONVERTER(convert_32_to_8, to_8, 1);
#undef SUNRISE_CONVERTER
}  // namespace detail

void copy_pixels(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixel_count,
                 std::uint32_t bytes_per_pixel) {
    // Picked once, on the first call, and kept for the rest of the run; the language makes this
    // initialisation safe across threads.
    static const PixelConverter chosen = base::simd::pick(detail::kCopyPixels);
    chosen(source, destination, pixel_count, bytes_per_pixel);
}

// In this and the other depth-changing converters bytes_per_pixel is passed on but has no effect:
// the output size is built into the chosen loop.
void convert_32_to_24(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    static const PixelConverter chosen = base::simd::pick(detail::kConvert32To24);
    chosen(source, destination, pixel_count, bytes_per_pixel);
}

void convert_32_to_16(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    static const PixelConverter chosen = base::simd::pick(detail::kConvert32To16);
    chosen(source, destination, pixel_count, bytes_per_pixel);
}

void convert_32_to_15(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    static const PixelConverter chosen = base::simd::pick(detail::kConvert32To15);
    chosen(source, destination, pixel_count, bytes_per_pixel);
}

void convert_32_to_8(const std::uint8_t* source, std::uint8_t* destination,
                     std::uint32_t pixel_count, std::uint32_t bytes_per_pixel) {
    static const PixelConverter chosen = base::simd::pick(detail::kConvert32To8);
    chosen(source, destination, pixel_count, bytes_per_pixel);
}

// The row and column numbers of the table in select_converter. Any depth not listed, 8 included,
// lands on 4.
int depth_position(int depth) {
    switch (depth) {
        case 32:
            return 0;
        case 24:
            return 1;
        case 16:
            return 2;
        case 15:
            return 3;
        default:
            return 4;
    }
}

PixelConverter select_converter(int work_depth, int display_depth) {
    const int from = depth_position(work_depth);
    const int to = depth_position(display_depth);
    // Has to come before the lookup, because the table holds no copy on its diagonal. The copy,
    // unlike the converters, relies on the caller's bytes_per_pixel.
    if (from == to) return copy_pixels;
    // Only the row of a 32-bit work buffer is filled: this program's work depth is always 32.
    static constexpr PixelConverter kTable[5][5] = {
        {nullptr, convert_32_to_24, convert_32_to_16, convert_32_to_15, convert_32_to_8},
        {},
        {},
        {},
        {}};
    // From 32 to 16 this reads kTable[0][2], convert_32_to_16. The empty rows are filled with
    // null, so a work depth other than 32 gives nullptr unless both depths share a position.
    return kTable[from][to];
}

}  // namespace video
