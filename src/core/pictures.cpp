// Pictures and the font from data files, through the platform's file service.
#include "core/pictures.h"

#include <algorithm>
#include <string>

#include "base/escape.h"
#include "core/files.h"

namespace core {

namespace {

// What the decoder found wrong, for the line on the error stream that names the file.
std::string refusal(formats::BmpStatus status) {
    using S = formats::BmpStatus;
    switch (status) {
        case S::kNotBmp:
            return "not a BMP file";
        case S::kUnsupportedHeader:
            return "an information header of a size this loader does not know";
        case S::kCompressed:
            return "compressed pixels (only uncompressed files are read)";
        case S::kUnsupportedDepth:
            return "a pixel depth other than 1, 4, 8, 16, 24 or 32 bits";
        case S::kBadSize:
            return "a width or height of 0, a negative width or a side above " +
                   std::to_string(formats::kMaxBmpSide);
        case S::kTruncated:
            return "shorter than its headers say";
        case S::kOk:
        case S::kOutOfMemory:
            break;
    }
    return "cannot be decoded";
}

}  // namespace

formats::BmpImage load_bmp(platform::Platform& p, const char* file_name,
                           const formats::BmpColours& colours, const SizeCheck& check_size) {
    std::string path;
    // A missing or unreadable file ends the program here. The block goes back however the
    // load ends (a size the caller refuses ends it too).
    struct TempFile {
        platform::Block block;
        ~TempFile() { platform::free_block(block); }
    } file{load_file_temp(p, file_name, kPictureFile, &path)};
    const std::span<const std::uint8_t> bytes(file.block.data, file.block.size);
    std::int32_t width = 0, height = 0;
    if (check_size && formats::read_bmp_size(bytes, width, height)) check_size(width, height);
    formats::BmpImage image;
    const formats::BmpStatus status = formats::decode_bmp(bytes, colours, image);
    if (status == formats::BmpStatus::kOutOfMemory) out_of_memory(p.console);
    if (status != formats::BmpStatus::kOk)
        platform::fatal_exit(p.console, "    \xFE BMP file load error !!!\r\n",
                             "sunrise: " + base::escaped(path) + ": " + refusal(status));
    return image;
}

gfx::Font load_font(platform::Platform& p, const char* file_name, std::string_view alphabet,
                    GlyphRoom room, formats::BmpColours& colours) {
    colours.set_bit_colour = 0;
    colours.clear_bit_colour = 0x00FFFFFF;
    // Glyphs are one below the other, each as wide as the picture; rows left over below the
    // last glyph are not read.
    const int glyphs = int(std::min<std::size_t>(alphabet.size(), 255));
    const int min_height = std::max(glyphs, 1);
    const int max_height = glyphs * room.height + glyphs - 1;
    const auto check = [&](int width, int height) {
        if (width <= room.width && height >= min_height && height <= max_height) return;
        platform::fatal_exit(p.console, "    \xFE Font " + std::string(file_name) +
                                            " must be 1 to " + std::to_string(room.width) +
                                            " pixels wide and " + std::to_string(min_height) +
                                            " to " + std::to_string(max_height) + " high, not " +
                                            std::to_string(width) + " x " + std::to_string(height) +
                                            "\r\n");
    };
    return gfx::make_font(load_bmp(p, file_name, colours, check), alphabet);
}

}  // namespace core
