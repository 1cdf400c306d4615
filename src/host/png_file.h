// Writes pictures as PNG files (dumps and previews); the demo's own pixels are blue, green, red,
// fourth byte.
#pragma once

#include <cstdint>
#include <string>

namespace host {

enum class PngSource {
    kBgrx,  // four bytes a pixel: blue, green, red, ignored fourth byte
    kGrey,  // one byte a pixel
};

// Writes a width x height picture whose rows lie `pitch` bytes apart. Returns false (and
// leaves no partial file behind) when the file cannot be written.
bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
               std::size_t pitch, PngSource source);

}  // namespace host
