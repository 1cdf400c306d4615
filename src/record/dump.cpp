// The dump of the prepared buffers: NAME.bin as in memory, NAME.png where it is a picture.
#include "record/dump.h"

#include <filesystem>
#include <vector>

#include "host/native/output_file.h"
#include "host/native/png_file.h"

namespace record {

namespace {

// Empty, or why the preview could not be written.
std::string write_preview(const std::string& path, const core::DumpItem& item,
                          const host::InputFiles& inputs) {
    using Preview = core::DumpItem::Preview;
    std::string why;
    // An item with kNone leaves `why` empty, which write_dump takes as success, so it gets a .bin
    // and no PNG.
    switch (item.preview) {
        case Preview::kNone:
            break;
        case Preview::kBgrx:
            host::write_png(path, item.bytes.data(), item.width, item.height, item.pitch,
                            host::PngSource::kBgrx, host::PngExisting::kReplace, &why, &inputs);
            break;
        case Preview::kGrey:
            host::write_png(path, item.bytes.data(), item.width, item.height, item.pitch,
                            host::PngSource::kGrey, host::PngExisting::kReplace, &why, &inputs);
            break;
        case Preview::kCoordMap: {
            // Widened before the multiplication, so the count is not formed in the narrower type
            // of width and height.
            const std::size_t entries = std::size_t(item.width) * item.height;
            std::vector<std::uint8_t> preview(entries * 4, 0);
            for (std::size_t i = 0; i < entries; ++i) {
                // An entry is two bytes: the first becomes the pixel's red and the second its
                // green, while blue and the fourth byte keep the 0 of the fill. Entry (200, 16) is
                // stored as 0, 16, 200, 0.
                preview[4 * i + 2] = item.bytes[2 * i];
                preview[4 * i + 1] = item.bytes[2 * i + 1];
            }
            host::write_png(path, preview.data(), item.width, item.height,
                            std::size_t(item.width) * 4, host::PngSource::kBgrx,
                            host::PngExisting::kReplace, &why, &inputs);
            break;
        }
    }
    return why;
}

}  // namespace

std::string write_dump(const std::string& directory, std::span<const core::DumpItem> items,
                       const host::InputFiles& inputs) {
    if (const std::string why = host::make_folder(directory); !why.empty())
        return "cannot create " + directory + ": " + why;
    const std::filesystem::path folder(directory);
    // The first failure ends the dump: later items are not tried, and files already committed are
    // not taken back.
    for (const core::DumpItem& item : items) {
        const std::string bin = (folder / (item.name + ".bin")).string();
        host::OutputFile out;
        // Many files: none waits for the disk.
        std::string why = out.open(bin, inputs, nullptr, false);
        // Each step runs only while `why` is empty, so the message carries the first failure and a
        // file that was not fully written is never committed.
        if (why.empty() && !out.write(item.bytes.data(), item.bytes.size())) why = out.error();
        if (why.empty()) why = out.commit();
        if (!why.empty()) return "cannot write " + bin + ": " + why;
        const std::string png = (folder / (item.name + ".png")).string();
        // The .bin has its name by now, so a failed preview still leaves the item's bytes in the
        // folder.
        if (why = write_preview(png, item, inputs); !why.empty())
            return "cannot write " + png + ": " + why;
    }
    return {};
}

}  // namespace record
