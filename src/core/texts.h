// The two texts the start-up writes with the font, and the room they leave its glyphs.
#pragma once

#include <string_view>

#include "core/pictures.h"
#include "gfx/font.h"
#include "gfx/types.h"

namespace core {

// A text and where it is written, in a 256 x 256 texture of its own.
struct TextPlacement {
    std::string_view text;
    gfx::TextParams scale;
    int x = 0, y = 0;
};
// The title, blurred into the title texture.
inline constexpr TextPlacement kTitleText{"jamajka sun", {1, 4}, 40, 96};
// The text whose pixels become the cloud of the last scene (a 100 x 10 area of it is read).
inline constexpr TextPlacement kCloudText{"dupa blada", {1, 1}, 0, 0};

// The largest glyphs with which both texts stay whole inside their textures: a larger font
// would be drawn cut off (and the cloud of the last scene built from part of its text).
GlyphRoom text_glyph_room();

void write_placed_text(const gfx::Font& font, const TextPlacement& placement, gfx::Texture& target);

}  // namespace core
