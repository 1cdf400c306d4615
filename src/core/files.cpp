// Whole-file loading with the start-up's "File Not Found" and "Cannot read" lines, and
// zero-filled buffers.
#include "core/files.h"

#include <cstring>
#include <string>

#include "base/escape.h"

namespace core {

namespace {

using Status = platform::FileRead::Status;

// The bytes of a file that was read; any other outcome ends the program with its line.
std::vector<std::uint8_t> take(platform::Console& console, platform::FileRead& read,
                               const std::string& not_found_name, const FileKind& kind) {
    // No case needs a break, because fatal_exit does not return. On success only the bytes are
    // moved out of `read`; its status stays kOk and its path stays intact, so a second call with
    // the same `read` would not give the file's contents again.
    switch (read.status) {
        case Status::kOk:
            return std::move(read.bytes);
        case Status::kMissing:
            platform::fatal_exit(console, "    \xFE File Not Found : " + not_found_name + "\r\n");
        case Status::kUnreadable:
            platform::fatal_exit(console, "    \xFE Cannot read " + base::escaped(read.path) +
                                              ": " + read.reason + "\r\n");
        case Status::kTooLarge:
            // The limit is printed by whole-number division: 32 * kMiB shows as 32, and a limit
            // that is not a multiple of kMiB would be shown rounded down.
            platform::fatal_exit(console, "    \xFE Cannot read " + base::escaped(read.path) +
                                              ": " + std::to_string(read.size) +
                                              " bytes, more than the " +
                                              std::to_string(kind.max_bytes / kMiB) + " MiB a " +
                                              kind.name + " may have\r\n");
    }
    // Reached only by a status that none of the cases names; it also keeps the function from
    // running off its end without a value.
    platform::fatal_exit(console, "    \xFE Cannot read " + base::escaped(read.path) + "\r\n");
}

}  // namespace

std::vector<std::uint8_t> data_file_bytes(platform::Platform& p, std::string_view name,
                                          platform::FileRead& read, const FileKind& kind) {
    // This has to come before take(), which does not return for a missing file.
    if (read.status == Status::kMissing) p.files.report_missing_data_folder();
    std::string upper;
    // Only a to z change, whatever the locale: "tortilla.xm" becomes "TORTILLA.XM". Escaping comes
    // after this, so the letters of an escape sequence keep their case.
    for (char c : name) upper += (c >= 'a' && c <= 'z') ? char(c - 'a' + 'A') : c;
    return take(p.console, read, base::escaped(upper), kind);
}

std::vector<std::uint8_t> user_file_bytes(platform::Console& console, const std::string& path,
                                          platform::FileRead& read, const FileKind& kind) {
    return take(console, read, base::escaped(path), kind);
}

std::vector<std::uint8_t> load_file(platform::Platform& p, std::string_view name,
                                    const FileKind& kind, std::string* path) {
    platform::FileRead read = p.files.read_data_file(name, kind.max_bytes);
    std::vector<std::uint8_t> bytes = data_file_bytes(p, name, read, kind);
    // The path is still there after the bytes have been moved out. On a failed read this line is
    // not reached and the caller's string stays as it was.
    if (path) *path = read.path;
    return bytes;
}

platform::Block load_file_temp(platform::Platform& p, std::string_view name, const FileKind& kind,
                               std::string* path) {
    const std::vector<std::uint8_t> bytes = load_file(p, name, kind, path);
    // The vector and the block exist side by side until the return, so loading briefly takes twice
    // the file's size.
    platform::Block block = platform::alloc_block(bytes.size());
    if (block.data == nullptr) out_of_memory(p.console);
    // An empty vector's data() may be null, which memcpy must not be given even for a length of
    // zero.
    if (!bytes.empty()) std::memcpy(block.data, bytes.data(), bytes.size());
    return block;
}

std::vector<std::uint8_t> load_user_file(platform::Platform& p, const std::string& path,
                                         const FileKind& kind) {
    platform::FileRead read = p.files.read_user_file(path, kind.max_bytes);
    return user_file_bytes(p.console, path, read, kind);
}

void out_of_memory(platform::Console& console) {
    platform::fatal_exit(console, kAllocateMemoryError);
}

std::uint8_t* allocate_buffer(platform::Console& console, std::size_t size) {
    // The platform's blocks come zero-filled (a reused one cleared, fresh pages untouched).
    platform::Block block = platform::alloc_block(size);
    if (block.data == nullptr) out_of_memory(console);
    // Only the address is handed on and the Block is dropped, so the caller has nothing to pass to
    // free_block; this suits buffers kept until the program ends.
    return block.data;
}

}  // namespace core
