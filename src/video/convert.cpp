// Pixel converters: the plain reference loops, the word-at-a-time loops the presentation uses, and
// the converter table.
#include "video/convert.h"

#include <cstring>

namespace video {

namespace reference {

void copy_pixels(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixel_count,
                 std::uint32_t bytes_per_pixel) {
    const std::uint32_t bytes = pixel_count * bytes_per_pixel;
    for (std::uint32_t i = 0; i < bytes; ++i) destination[i] = source[i];
}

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
        const unsigned v = (r >> 3) << 11 | (g >> 2) << 5 | (b >> 3);
        destination[0] = std::uint8_t(v);
        destination[1] = std::uint8_t(v >> 8);
    }
}

void convert_32_to_15(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4, destination += 2) {
        const unsigned b = source[0], g = source[1], r = source[2];
        const unsigned v = (r >> 3) << 10 | (g >> 3) << 5 | (b >> 3);
        destination[0] = std::uint8_t(v);
        destination[1] = std::uint8_t(v >> 8);
    }
}

void convert_32_to_8(const std::uint8_t* source, std::uint8_t* destination,
                     std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i, source += 4) {
        const unsigned b = source[0], g = source[1], r = source[2];
        destination[i] = std::uint8_t((r >> 5) << 5 | (g >> 6) << 3 | (b >> 5));
    }
}

}  // namespace reference

namespace {

// Pixels as little-endian words: blue in bits 0-7, green 8-15, red 16-23. Loops of whole-word
// loads and stores with no aliasing doubt are what the compiler turns into vector code.
inline std::uint32_t load32(const std::uint8_t* p) {
    std::uint32_t v;
    std::memcpy(&v, p, 4);
    return v;
}

template <typename Pack>
void pack16(const std::uint8_t* __restrict source, std::uint8_t* __restrict destination,
            std::uint32_t pixel_count, Pack pack) {
    for (std::uint32_t i = 0; i < pixel_count; ++i) {
        const std::uint16_t v = pack(load32(source + std::size_t(i) * 4));
        std::memcpy(destination + std::size_t(i) * 2, &v, 2);
    }
}

}  // namespace

void copy_pixels(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixel_count,
                 std::uint32_t bytes_per_pixel) {
    std::memcpy(destination, source, std::size_t(pixel_count) * bytes_per_pixel);
}

void convert_32_to_24(const std::uint8_t* __restrict source, std::uint8_t* __restrict destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    std::uint32_t i = 0;
    // Four pixels make three words.
    for (; i + 4 <= pixel_count; i += 4, source += 16, destination += 12) {
        const std::uint32_t p0 = load32(source) & 0xFFFFFF, p1 = load32(source + 4) & 0xFFFFFF;
        const std::uint32_t p2 = load32(source + 8) & 0xFFFFFF, p3 = load32(source + 12) & 0xFFFFFF;
        const std::uint32_t w[3] = {p0 | p1 << 24, p1 >> 8 | p2 << 16, p2 >> 16 | p3 << 8};
        std::memcpy(destination, w, 12);
    }
    reference::convert_32_to_24(source, destination, pixel_count - i, 3);
}

void convert_32_to_16(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    pack16(source, destination, pixel_count, [](std::uint32_t p) {
        return std::uint16_t((p >> 8 & 0xF800) | (p >> 5 & 0x07E0) | (p >> 3 & 0x001F));
    });
}

void convert_32_to_15(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t) {
    pack16(source, destination, pixel_count, [](std::uint32_t p) {
        return std::uint16_t((p >> 9 & 0x7C00) | (p >> 6 & 0x03E0) | (p >> 3 & 0x001F));
    });
}

void convert_32_to_8(const std::uint8_t* __restrict source, std::uint8_t* __restrict destination,
                     std::uint32_t pixel_count, std::uint32_t) {
    for (std::uint32_t i = 0; i < pixel_count; ++i) {
        const std::uint32_t p = load32(source + std::size_t(i) * 4);
        destination[i] = std::uint8_t((p >> 16 & 0xE0) | (p >> 11 & 0x18) | (p >> 5 & 0x07));
    }
}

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
    if (from == to) return copy_pixels;
    // Only the row of a 32-bit work buffer is filled: this program's work depth is always 32.
    static constexpr PixelConverter kTable[5][5] = {
        {nullptr, convert_32_to_24, convert_32_to_16, convert_32_to_15, convert_32_to_8},
        {},
        {},
        {},
        {}};
    return kTable[from][to];
}

}  // namespace video
