// The demo's bitmap font: 23 lower-case glyphs of 10 x 10 pixels in one 1-bit strip.
#pragma once

#include "bmp_writer.h"

namespace make_assets {

inline constexpr char kFontAlphabet[] = "abcdefghijklmnoprstuwyz";
inline constexpr int kGlyphSize = 10;

// The strip, glyphs one below the other in alphabet order. The font loader draws 0-bits and
// leaves 1-bits transparent, so ink is stored as 0 and the palette shows it white on black.
BmpPicture font_strip();

}  // namespace make_assets
