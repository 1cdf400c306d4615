// PNG output through libpng: 8-bit RGB or grey, encoded in memory with libpng's messages kept
// for the caller, then written as an output file.
#include "host/native/png_file.h"

#include <png.h>

#include <csetjmp>
#include <string_view>
#include <vector>

#include "host/native/output_file.h"

namespace host {

namespace {

struct Encoding {
    std::vector<std::uint8_t> bytes;
    std::string error;  // libpng's reason, when it gave up
};

void append(png_structp png, png_bytep data, png_size_t size) {
    auto* out = static_cast<Encoding*>(png_get_io_ptr(png));
    out->bytes.insert(out->bytes.end(), data, data + size);
}

void flush(png_structp) {}

// libpng's own handlers print to stderr; the caller says what failed, once.
[[noreturn]] void on_error(png_structp png, png_const_charp message) {
    auto* out = static_cast<Encoding*>(png_get_error_ptr(png));
    out->error = message ? message : "libpng failed";
    png_longjmp(png, 1);
}

void on_warning(png_structp, png_const_charp) {}

bool encode(Encoding& out, const std::uint8_t* pixels, int width, int height, std::size_t pitch,
            PngSource source) {
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &out, on_error, on_warning);
    png_infop info = png ? png_create_info_struct(png) : nullptr;
    // Allocated before setjmp: a longjmp out of libpng must not skip a destructor.
    std::vector<std::uint8_t> line(std::size_t(width) * 3);
    volatile bool ok = false;
    if (png && info && setjmp(png_jmpbuf(png)) == 0) {
        const bool grey = source == PngSource::kGrey;
        png_set_write_fn(png, &out, append, flush);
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
    if (!png || !info) out.error = "out of memory";
    png_destroy_write_struct(&png, &info);
    return ok;
}

}  // namespace

bool write_png(const std::string& path, const std::uint8_t* pixels, int width, int height,
               std::size_t pitch, PngSource source, PngExisting existing, std::string* why,
               const InputFiles* inputs) {
    std::string failure;
    Encoding png;
    if (!encode(png, pixels, width, height, pitch, source)) {
        failure = png.error;
    } else {
        static const InputFiles none;
        OutputFile file;
        // Pictures come many at a time: none waits for the disk.
        failure = file.open(path, inputs ? *inputs : none, nullptr, false);
        if (failure.empty() && !file.write(png.bytes.data(), png.bytes.size()))
            failure = file.error();
        // A file that must not be replaced takes the name only if there is none, never one that
        // appeared in the meantime.
        if (failure.empty())
            failure = file.commit(existing == PngExisting::kReplace ? OutputFile::kReplace
                                                                    : OutputFile::kKeep);
    }
    if (why) *why = failure;
    return failure.empty();
}

}  // namespace host
