// The bitmap font (glyphs one below the other in one picture) and the scaled text writer.
#pragma once

#include <array>
#include <cstdint>
#include <string_view>

#include "formats/bmp.h"
#include "gfx/types.h"

namespace gfx {

// The show's alphabet: the lower-case letters without q, v and x.
inline constexpr std::string_view kFontAlphabet = "abcdefghijklmnoprstuwyz";
inline constexpr std::uint32_t kNoGlyph = 0xFFFFFFFF;
// Glyph pixels of this value (black) are transparent.
inline constexpr std::uint32_t kTextKeyColour = 0;

struct Font {
    formats::BmpImage
        image;  // glyph k occupies rows k x glyph_height .. (k + 1) x glyph_height - 1
    int glyph_width = 0;
    int glyph_height = 0;
    std::uint32_t glyph_bytes = 0;
    // Byte offset of each character's glyph in the image, or kNoGlyph.
    std::array<std::uint32_t, 256> glyph_table{};
};

// Indexes a decoded font picture: glyph width = image width, glyph height = image height divided
// by the alphabet's length (truncated). Characters after the 255th of the alphabet are ignored.
Font make_font(formats::BmpImage image, std::string_view alphabet);

// Each glyph pixel becomes scale_x x scale_y destination pixels (0 stands for 256).
struct TextParams {
    std::uint8_t scale_x = 1;
    std::uint8_t scale_y = 1;
};

// Draws the string with its top-left at (x, y) of the texture; character n owns the cell
// n x scale_x x glyph width pixels to the right. Characters without a glyph (blank, capitals,
// digits) leave their cell as it was. Pixels that would fall outside the texture are not drawn,
// whatever the font's size, and a glyph the font's picture does not hold is not read.
void write_text(const Font& font, const TextParams& params, std::string_view text, Texture& target,
                int x, int y);

}  // namespace gfx
