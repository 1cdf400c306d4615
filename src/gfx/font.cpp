// Font indexing and the scaled, black-keyed text writer.
#include "gfx/font.h"

#include <algorithm>
#include <utility>

#include "gfx/types.h"

namespace gfx {

Font make_font(formats::BmpImage image, std::string_view alphabet) {
    Font font;
    font.image = std::move(image);
    const std::size_t count = std::min<std::size_t>(alphabet.size(), 255);
    // Deliberate change: the glyph width is the whole image width and the glyph size is 32-bit,
    // where an 8-bit width and a 16-bit size would draw nothing for a 256-pixel-wide font and
    // wrong glyphs for glyphs of 64 KiB or more. Every font those fields can describe gets the
    // same offsets.
    font.glyph_width = font.image.width;
    font.glyph_height = count ? font.image.height / int(count) : 0;
    font.glyph_bytes = std::uint32_t(font.glyph_width) * std::uint32_t(font.glyph_height) * 4;
    font.glyph_table.fill(kNoGlyph);
    for (std::size_t k = 0; k < count; ++k)
        font.glyph_table[std::uint8_t(alphabet[k])] = std::uint32_t(k) * font.glyph_bytes;
    return font;
}

void write_text(const Font& font, const TextParams& params, std::string_view text, Texture& target,
                int x, int y) {
    const std::int64_t sx = params.scale_x ? params.scale_x : 256;
    const std::int64_t sy = params.scale_y ? params.scale_y : 256;
    const std::int64_t cell_width = sx * font.glyph_width;
    for (std::size_t n = 0; n < text.size(); ++n) {
        if (text[n] == '\0') break;  // a zero byte ends the text
        const std::uint32_t offset = font.glyph_table[std::uint8_t(text[n])];
        if (offset == kNoGlyph || offset > font.image.pixels.size() ||
            font.glyph_bytes > font.image.pixels.size() - offset)
            continue;
        const std::uint8_t* glyph = font.image.pixels.data() + offset;
        const std::int64_t cell_x = x + std::int64_t(n) * cell_width;
        if (cell_x >= Texture::kWidth) break;  // this cell and every later one are off the right
        for (int j = 0; j < font.glyph_height; ++j) {
            for (int i = 0; i < font.glyph_width; ++i, glyph += 4) {
                const std::uint32_t p = load_pixel(glyph);
                if (p == kTextKeyColour) continue;
                // The pixel's block, clipped to the texture.
                const std::int64_t left = cell_x + i * sx, top = y + j * sy;
                const std::int64_t x0 = std::max<std::int64_t>(left, 0);
                const std::int64_t x1 = std::min<std::int64_t>(left + sx, Texture::kWidth);
                const std::int64_t y0 = std::max<std::int64_t>(top, 0);
                const std::int64_t y1 = std::min<std::int64_t>(top + sy, Texture::kHeight);
                for (std::int64_t by = y0; by < y1; ++by)
                    for (std::int64_t bx = x0; bx < x1; ++bx)
                        store_pixel(target.at(int(bx), int(by)), p);
            }
        }
    }
}

}  // namespace gfx
