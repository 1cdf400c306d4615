// The start-up's texts and the glyph room they leave.
#include "core/texts.h"

#include <algorithm>

namespace core {

// Finds the largest glyph cell, in pixels, that keeps both start-up texts inside their textures,
// and writes a placed text with its own scale and position.
GlyphRoom text_glyph_room() {
    GlyphRoom room{gfx::Texture::kWidth, gfx::Texture::kHeight};
    for (const TextPlacement& t : {kTitleText, kCloudText}) {
        // A scale of 0 counts as 256, which also keeps the divisions below from dividing by zero.
        const int sx = t.scale.scale_x ? t.scale.scale_x : 256;
        const int sy = t.scale.scale_y ? t.scale.scale_y : 256;
        room.width = std::min(room.width, (gfx::Texture::kWidth - t.x) / (int(t.text.size()) * sx));
        room.height = std::min(room.height, (gfx::Texture::kHeight - t.y) / sy);
    }
    return room;
}

void write_placed_text(const gfx::Font& font, const TextPlacement& t, gfx::Texture& target) {
    gfx::write_text(font, t.scale, t.text, target, t.x, t.y);
}

}  // namespace core
