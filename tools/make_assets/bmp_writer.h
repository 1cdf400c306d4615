// Encodes pictures as uncompressed Windows BMP files: 24-bit, 8- and 4-bit palettised, 1-bit.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace make_assets {

struct Rgb {
    std::uint8_t r = 0, g = 0, b = 0;
    friend bool operator==(const Rgb&, const Rgb&) = default;
};

// A picture ready to be written, top row first. 24-bit pictures keep their colours in `rgb`;
// palettised ones (8, 4 or 1 bits) keep one palette index per pixel in `index`.
struct BmpPicture {
    int width = 0;
    int height = 0;
    int bits = 24;
    std::vector<Rgb> rgb;
    std::vector<std::uint8_t> index;
    std::vector<Rgb> palette;
};

// The whole file: 14-byte file header, 40-byte information header, the colour table (for the
// palettised depths), then the rows bottom row first, each padded with zeros to 4 bytes.
std::vector<std::uint8_t> encode_bmp(const BmpPicture& picture);

// Writes the bytes to `path`, which takes them whole or not at all; false when the file cannot
// be written.
bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes);

}  // namespace make_assets
