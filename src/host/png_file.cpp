// PNG output through libpng: 8-bit RGB or grey, written to a temporary name and renamed into place,
// or written into a name it has taken for itself.
#include "host/png_file.h"

#include <fcntl.h>
#include <png.h>
#include <unistd.h>

#include <cstdio>
#include <vector>

namespace host {

bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
               std::size_t pitch, PngSource source, PngExisting existing) {
    // A file that must not be replaced is created under its own name, only if there is none
    // (never a rename over one that appeared in the meantime); one that may be replaced goes to
    // a temporary name first, so that a failed write leaves the old file whole.
    const bool keep = existing == PngExisting::kKeep;
    const std::string temp = keep ? path : path + ".part";
    std::FILE* file = nullptr;
    if (keep) {
        const int fd = ::open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
        if (fd < 0) return false;
        file = fdopen(fd, "wb");
        if (!file) {
            ::close(fd);
            std::remove(path.c_str());
            return false;
        }
    } else {
        file = std::fopen(temp.c_str(), "wb");
    }
    if (!file) return false;
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, nullptr, nullptr, nullptr);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Allocated before setjmp: a longjmp out of libpng must not skip a destructor.
    std::vector<std::uint8_t> line(std::size_t(width) * 3);
    volatile bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        const bool grey = source == PngSource::kGrey;
        png_init_io(png, file);
        png_set_IHDR(png, info, png_uint_32(width), png_uint_32(height), 8,
                     grey ? PNG_COLOR_TYPE_GRAY : PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
                     PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
        png_write_info(png, info);
        for (int y = 0; y < height; ++y) {
            const std::uint8_t* src = pixels + std::size_t(y) * pitch;
            if (grey) {
                png_write_row(png, src);
                continue;
            }
            for (int x = 0; x < width; ++x) {
                line[3 * x + 0] = src[4 * x + 2];
                line[3 * x + 1] = src[4 * x + 1];
                line[3 * x + 2] = src[4 * x + 0];
            }
            png_write_row(png, line.data());
        }
        png_write_end(png, info);
        ok = true;
    }
    png_destroy_write_struct(&png, &info);
    ok = (std::fclose(file) == 0) && ok;
    if (ok && !keep) ok = std::rename(temp.c_str(), path.c_str()) == 0;
    if (!ok) std::remove(temp.c_str());
    return ok;
}

}  // namespace host
