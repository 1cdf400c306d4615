// Pictures and the font loaded from the data folder: decoded, or the start-up ends.
#pragma once

#include <functional>
#include <string_view>

#include "formats/bmp.h"
#include "gfx/font.h"
#include "platform/platform.h"

namespace core {

// Called with a picture's width and height, read from its headers before its pixels are
// decoded; it ends the start-up when the picture's user cannot take that size.
using SizeCheck = std::function<void(int width, int height)>;

// Loads the named data file and decodes it. Every failure ends the program (exit code 1): a
// missing or unreadable file with load_file's line, anything the decoder refuses with
// "    \xFE BMP file load error !!!" and a line on the error stream naming the file and what is
// wrong with it, a failed allocation with "    \xFE Allocate memory ERROR!!!".
formats::BmpImage load_bmp(platform::Platform& platform, const char* file_name,
                           const formats::BmpColours& colours, const SizeCheck& check_size = {});

// The largest glyph the texts written with a font leave room for.
struct GlyphRoom {
    int width = 0;
    int height = 0;
};

// Sets the 1-bit colours to set bits black and clear bits white (so 0-bits are drawn and 1-bits
// are transparent; the colours stay set), loads the picture with load_bmp and indexes it. A
// picture whose glyphs would not fit in `room`, or that is too short to give each character of
// the alphabet one row, ends the start-up with a line naming the sizes it may have.
gfx::Font load_font(platform::Platform& platform, const char* file_name, std::string_view alphabet,
                    GlyphRoom room, formats::BmpColours& colours);

}  // namespace core
