// PNG reading through libpng (grey is widened to RGB), and SHA-256 digests through libcrypto.
#include "png_read.h"

#include <openssl/evp.h>
#include <png.h>

#include <cstdio>

namespace testing_support {

// Turns a PNG into three bytes per pixel, and a byte array into digest text; the two functions
// share no state. The libpng calls depend on their order: create both structs, arm setjmp, read
// the header, then take the rows one at a time. A libpng error jumps back to the setjmp and then
// runs the same cleanup as a success.
std::optional<RgbPicture> read_png(const std::string& path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) return std::nullopt;
    png_structp png = png_create_read_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    RgbPicture picture;
    std::vector<std::uint8_t> row;
    // Volatile because it changes after setjmp: once libpng jumps back, the value of a plain local
    // changed since then would be indeterminate.
    volatile bool ok = false;
    // The first arrival yields 0 and enters the block; a jump back yields nonzero and skips it
    // with ok still false.
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        png_init_io(png, file);
        png_read_info(png, info);
        const int type = png_get_color_type(png, info);
        if (png_get_bit_depth(png, info) == 8 &&
            (type == PNG_COLOR_TYPE_RGB || type == PNG_COLOR_TYPE_GRAY)) {
            picture.width = int(png_get_image_width(png, info));
            picture.height = int(png_get_image_height(png, info));
            const bool grey = type == PNG_COLOR_TYPE_GRAY;
            row.resize(std::size_t(picture.width) * (grey ? 1 : 3));
            picture.rgb.reserve(std::size_t(picture.width) * picture.height * 3);
            for (int y = 0; y < picture.height; ++y) {
                png_read_row(png, row.data(), nullptr);
                for (int x = 0; x < picture.width; ++x)
                    for (int c = 0; c < 3; ++c) picture.rgb.push_back(row[grey ? x : 3 * x + c]);
            }
            ok = true;
        }
    }
    png_destroy_read_struct(&png, &info, nullptr);
    std::fclose(file);
    if (!ok) return std::nullopt;
    return picture;
}

std::string sha256_hex(const std::vector<std::uint8_t>& bytes) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static constexpr char kHex[] = "0123456789abcdef";
    std::string text;
    for (unsigned int i = 0; i < length; ++i) {
        const unsigned char b = digest[i];
        // High half first: the byte 0xa7 gives 'a', then '7'.
        text += kHex[b >> 4];
        text += kHex[b & 15];
    }
    return text;
}

}  // namespace testing_support
