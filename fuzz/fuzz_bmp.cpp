// libFuzzer entry for the BMP decoder: any byte string must be decoded or refused, never misread.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <span>

#include "formats/bmp.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    formats::BmpImage image;
    const formats::BmpColours colours{.set_bit_colour = 0x00FFFFFF, .clear_bit_colour = 0x00102030};
    if (formats::decode_bmp(std::span(data, size), colours, image) == formats::BmpStatus::kOk) {
        // A decoded image always has the size it claims, within the bound on each side.
        if (image.width <= 0 || image.height <= 0 || image.width > formats::kMaxBmpSide ||
            image.height > formats::kMaxBmpSide ||
            image.pixels.size() != std::size_t(image.width) * std::size_t(image.height) * 4)
            std::abort();
    }
    return 0;
}
