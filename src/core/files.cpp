// Whole-file loading with the start-up's "File Not Found" line, and zero-filled buffers.
#include "core/files.h"

#include <cstring>
#include <string>

namespace core {

namespace {

[[noreturn]] void allocation_failed(platform::Console& console) {
    platform::fatal_exit(console, "    \xFE Allocate memory ERROR!!!\r\n");
}

}  // namespace

std::vector<std::uint8_t> load_file(platform::Platform& p, std::string_view name) {
    auto bytes = p.files.read_data_file(name);
    if (!bytes) {
        p.files.report_missing_data_folder();
        std::string line = "    \xFE File Not Found : ";
        for (char c : name) line += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
        line += "\r\n";
        platform::fatal_exit(p.console, line);
    }
    return std::move(*bytes);
}

platform::Block load_file_temp(platform::Platform& p, std::string_view name) {
    const std::vector<std::uint8_t> bytes = load_file(p, name);
    platform::Block block = platform::alloc_block(bytes.size());
    if (block.data == nullptr) allocation_failed(p.console);
    if (!bytes.empty()) std::memcpy(block.data, bytes.data(), bytes.size());
    return block;
}

std::uint8_t* allocate_buffer(platform::Console& console, std::size_t size) {
    platform::Block block = platform::alloc_block(size);
    if (block.data == nullptr) allocation_failed(console);
    // A block may be a reused one: every 4-byte word is cleared.
    std::memset(block.data, 0, size / 4 * 4);
    return block.data;
}

}  // namespace core
