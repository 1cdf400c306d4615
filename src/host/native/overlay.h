// The information overlay: lines of text drawn over a copy of the shown picture, in a small
// bitmap font of the host's own, on a darkened panel in the top-left corner.
#pragma once

#include <string>
#include <vector>

#include "host/machine/vesa_card.h"

namespace host {

// Glyphs are 5 x 8 pixels (7 above the line, one for the tails below) in cells of 6 x 10, the
// panel 3 pixels wider on every side. Letters are drawn in lower case; a character without a
// glyph of its own shows as '?'.
inline constexpr int kGlyphWidth = 5, kGlyphHeight = 8;
inline constexpr int kCellWidth = 6, kCellHeight = 10;
inline constexpr int kPanelMargin = 3, kPanelAt = 2;

// Draws `lines` over `picture` (blue, green, red, x bytes, any size): the panel's pixels a quarter
// as bright, the glyphs' pixels white; what falls outside the picture is left out.
void draw_overlay(Picture& picture, const std::vector<std::string>& lines);

// The 8 rows of a character's glyph, 5 bits each, the leftmost pixel in bit 4.
const unsigned char* glyph_of(char c);

}  // namespace host
