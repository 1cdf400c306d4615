// PNG files read back for tests: the pixels as 8-bit RGB rows.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct RgbPicture {
    int width = 0;
    int height = 0;
    std::vector<std::uint8_t> rgb;  // width x 3 bytes a row, top row first
};

// nullopt when the file is missing or not an 8-bit RGB or grey PNG.
std::optional<RgbPicture> read_png(const std::string& path);

// The SHA-256 digest of bytes, as 64 lower-case hexadecimal digits.
std::string sha256_hex(const std::vector<std::uint8_t>& bytes);

}  // namespace testing_support
