// The dump of the prepared buffers: NAME.bin as in memory, NAME.png where it is a picture.
#include "host/dump.h"

#include <filesystem>
#include <fstream>
#include <vector>

#include "host/png_file.h"

namespace host {

namespace {

// True also when the item has no picture, since write_dump takes false as a failed write.
bool write_preview(const std::string& path, const core::DumpItem& item) {
    using Preview = core::DumpItem::Preview;
    switch (item.preview) {
        case Preview::kNone:
            return true;
        case Preview::kBgrx:
            return write_png(path, item.bytes.data(), item.width, item.height, item.pitch,
                             PngSource::kBgrx);
        case Preview::kGrey:
            return write_png(path, item.bytes.data(), item.width, item.height, item.pitch,
                             PngSource::kGrey);
        // Each entry is two bytes, so item.bytes must hold at least 2 x width x height of them.
        // They are spread over four-byte pixels to be viewed as colours.
        case Preview::kCoordMap: {
            const std::size_t entries = std::size_t(item.width) * item.height;
            std::vector<std::uint8_t> preview(entries * 4, 0);
            for (std::size_t i = 0; i < entries; ++i) {
                // In B, G, R, X order the first byte becomes red and the second green, with blue
                // left at 0: the entry 10, 20 is written as 0, 20, 10, 0.
                preview[4 * i + 2] = item.bytes[2 * i];
                preview[4 * i + 1] = item.bytes[2 * i + 1];
            }
            return write_png(path, preview.data(), item.width, item.height,
                             std::size_t(item.width) * 4, PngSource::kBgrx);
        }
    }
    return false;
}

}  // namespace

// Stops at the first failure; files already written stay in the folder.
std::string write_dump(const std::string& directory, std::span<const core::DumpItem> items) {
    std::error_code ec;
    std::filesystem::create_directories(directory, ec);
    if (ec) return "cannot create " + directory + ": " + ec.message();
    const std::filesystem::path folder(directory);
    for (const core::DumpItem& item : items) {
        const auto bin = folder / (item.name + ".bin");
        std::ofstream out(bin, std::ios::binary | std::ios::trunc);
        out.write(reinterpret_cast<const char*>(item.bytes.data()),
                  std::streamsize(item.bytes.size()));
        // One test covers opening, writing and flushing, because a stream that failed earlier
        // stays failed. The flush comes first since write may only have filled the buffer.
        if (!out.flush()) return "cannot write " + bin.string();
        const auto png = folder / (item.name + ".png");
        if (!write_preview(png.string(), item)) return "cannot write " + png.string();
    }
    return {};
}

}  // namespace host
