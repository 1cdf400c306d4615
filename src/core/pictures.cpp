// Pictures and the font from data files, through the platform's file service.
#include "core/pictures.h"

#include "core/files.h"

namespace core {

formats::BmpImage load_bmp(platform::Platform& p, const char* file_name,
                           const formats::BmpColours& colours) {
    platform::Block file = load_file_temp(p, file_name);  // a missing file ends the program here
    formats::BmpImage image;
    const formats::BmpStatus status =
        formats::decode_bmp(std::span(file.data, file.size), colours, image);
    platform::free_block(file);
    if (status != formats::BmpStatus::kOk)
        platform::fatal_exit(p.console, "    \xFE BMP file load error !!!\r\n");
    return image;
}

gfx::Font load_font(platform::Platform& p, const char* file_name, std::string_view alphabet,
                    formats::BmpColours& colours) {
    colours.set_bit_colour = 0;
    colours.clear_bit_colour = 0x00FFFFFF;
    return gfx::make_font(load_bmp(p, file_name, colours), alphabet);
}

}  // namespace core
