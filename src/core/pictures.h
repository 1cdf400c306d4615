// Pictures and the font loaded from the data folder: decoded, or the start-up ends.
#pragma once

#include <string_view>

#include "formats/bmp.h"
#include "gfx/font.h"
#include "platform/platform.h"

namespace core {

// Loads the named data file and decodes it. Every failure ends the program: a missing file with
// the "File Not Found" line, anything the decoder refuses with "    \xFE BMP file load error !!!"
// (exit code 1).
formats::BmpImage load_bmp(platform::Platform& platform, const char* file_name,
                           const formats::BmpColours& colours);

// Sets the 1-bit colours to set bits black and clear bits white (so 0-bits are drawn and 1-bits
// are transparent; the colours stay set), loads the picture with load_bmp and indexes it.
gfx::Font load_font(platform::Platform& platform, const char* file_name, std::string_view alphabet,
                    formats::BmpColours& colours);

}  // namespace core
