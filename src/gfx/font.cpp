// Font indexing and the scaled, black-keyed text writer.
#include "gfx/font.h"

#include <algorithm>
#include <cstring>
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

void write_text(const Font& font, const TextParams& params, std::string_view text,
                std::uint8_t* destination, int row_length) {
    const int sx = params.scale_x ? params.scale_x : 256;
    const int sy = params.scale_y ? params.scale_y : 256;
    const std::size_t pitch = std::size_t(row_length) * 4;
    const std::size_t cell_bytes = std::size_t(sx) * font.glyph_width * 4;
    for (std::size_t n = 0; n < text.size(); ++n) {
        if (text[n] == '\0') break;  // a zero byte ends the text
        const std::uint32_t offset = font.glyph_table[std::uint8_t(text[n])];
        if (offset == kNoGlyph) continue;
        const std::uint8_t* glyph = font.image.pixels.data() + offset;
        std::uint8_t* cell = destination + n * cell_bytes;
        for (int j = 0; j < font.glyph_height; ++j) {
            for (int i = 0; i < font.glyph_width; ++i, glyph += 4) {
                const std::uint32_t p = load_pixel(glyph);
                if (p == kTextKeyColour) continue;
                std::uint8_t* block = cell + std::size_t(j) * sy * pitch + std::size_t(i) * sx * 4;
                for (int by = 0; by < sy; ++by, block += pitch)
                    for (int bx = 0; bx < sx; ++bx) std::memcpy(block + bx * 4, &p, 4);
            }
        }
    }
}

}  // namespace gfx
