// Windows BMP decoding into 32-bit pixels (blue, green, red, fourth byte), top row first.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <vector>

namespace formats {

// The two pixel values a 1-bit image is drawn with instead of its own palette, which is how
// monochrome masks and the font become coloured pictures. Callers set both before each load.
struct BmpColours {
    std::uint32_t set_bit_colour = 0x00FFFFFF;
    std::uint32_t clear_bit_colour = 0;
};

// A decoded picture: width x height pixels of 4 bytes, rows of width x 4 bytes without padding.
struct BmpImage {
    std::int32_t width = 0;
    std::int32_t height = 0;
    std::vector<std::uint8_t> pixels;

    std::uint8_t* row(int y) { return pixels.data() + std::size_t(y) * std::size_t(width) * 4; }
    const std::uint8_t* row(int y) const {
        return pixels.data() + std::size_t(y) * std::size_t(width) * 4;
    }
};

// Why a file was refused; every value but kOk leaves the image untouched.
enum class BmpStatus {
    kOk,
    kNotBmp,             // too short for the headers, or no "BM" signature
    kUnsupportedHeader,  // an information header size this decoder does not know
    kCompressed,         // compression other than none (run-length, bit fields, JPEG, PNG)
    kUnsupportedDepth,   // bits per pixel other than 1, 4, 8, 16, 24, 32
    kBadSize,            // width or height 0, negative width, or a side above kMaxBmpSide
    kTruncated,          // the colour table or the pixel rows run past the end of the file
    kOutOfMemory,
};

// Largest width and height accepted: keeps the result below 1 GiB and every size computation
// far from overflow.
inline constexpr std::int32_t kMaxBmpSide = 16384;

// Decodes a whole file held in memory. Reads nothing outside `file`.
//
// Header forms: the 40-byte information header and its longer versions (52, 56, 108, 124 bytes),
// the OS/2 2.x headers (16 and 64 bytes) and the 12-byte OS/2 1.x header (unsigned 16-bit sizes,
// 3-byte colour table entries). The colour table starts right after the information header; entries
// the file does not hold (beyond the stored count, or running into the pixel data) decode as black.
// Depths: 24 and 32 bits are copied as blue, green, red (the fourth byte becomes 0); 16 bits are
// 5:5:5 with each channel widened to 8 bits; 8 and 4 bits index the colour table; 1-bit images
// use `colours` and ignore their own palette. A negative height means rows stored top row first.
// Deliberate change: reading every depth but 24, 8 and 4 as 1 bit would show 16- and 32-bit
// files as a wrong picture, so those are decoded as colour and other depths (2, 64, ...) are
// refused.
BmpStatus decode_bmp(std::span<const std::uint8_t> file, const BmpColours& colours,
                     BmpImage& image);

// The width and height decode_bmp would give the picture, read from its headers alone, so that
// a picture of a size its user cannot take is refused before its pixels are decoded. False when
// the headers cannot be read or name a size decode_bmp refuses.
bool read_bmp_size(std::span<const std::uint8_t> file, std::int32_t& width, std::int32_t& height);

}  // namespace formats
