// load_bmp: a data file through the platform's file service, decoded, or the program ends.
#include "core/platform.h"
#include "gfx/bmp.h"

namespace gfx {

BmpImage load_bmp(const char* file_name, const BmpColours& colours) {
    core::Block file = core::load_file_temp(file_name);  // a missing file ends the program here
    BmpImage image;
    const BmpStatus status = decode_bmp(std::span(file.data, file.size), colours, image);
    core::free_block(file);
    if (status != BmpStatus::kOk) core::fatal_exit("    \xFE BMP file load error !!!\r\n");
    return image;
}

}  // namespace gfx
