// Data files loaded whole by name, and zero-filled buffers: on failure the start-up ends with
// the console's line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "platform/memory.h"
#include "platform/platform.h"

namespace core {

// A kind of file the start-up reads, and the largest it takes: a larger file is refused before
// a byte of it is read, so a huge or endless file cannot exhaust memory.
struct FileKind {
    const char* name;
    std::uint64_t max_bytes;
};
inline constexpr std::uint64_t kMiB = 1024 * 1024;
// The largest picture the start-up takes is plamy.bmp at 256 x 16384 pixels of 32 bits (16 MiB);
// twice that leaves room for colour tables, gaps before the pixels and trailing colour profiles.
inline constexpr FileKind kPictureFile{"picture", 32 * kMiB};
// Modules of this kind are rarely above a few MiB; the player holds three copies while loading.
inline constexpr FileKind kModuleFile{"module", 64 * kMiB};

// The whole data file. A missing file (or a name that is a path) ends the program with
// "    \xFE File Not Found : NAME\r\n", the name in upper case; a file that is there but cannot
// be read, or is larger than its kind takes, with "    \xFE Cannot read PATH: WHY\r\n". `path`,
// when given, receives the file's path.
std::vector<std::uint8_t> load_file(platform::Platform& platform, std::string_view name,
                                    const FileKind& kind, std::string* path = nullptr);
// As load_file, but the bytes live in a block the caller gives back with free_block.
platform::Block load_file_temp(platform::Platform& platform, std::string_view name,
                               const FileKind& kind, std::string* path = nullptr);
// A file the user named by its path, with the same lines; "File Not Found" names the path as
// given.
std::vector<std::uint8_t> load_user_file(platform::Platform& platform, const std::string& path,
                                         const FileKind& kind);

// What a read of the data file `name`, or of the user's file at `path`, gave: its bytes, or the
// end of the start-up with the lines of load_file and load_user_file. For a caller that reads a
// file before the moment its failure is to be told.
std::vector<std::uint8_t> data_file_bytes(platform::Platform& platform, std::string_view name,
                                          platform::FileRead& read, const FileKind& kind);
std::vector<std::uint8_t> user_file_bytes(platform::Console& console, const std::string& path,
                                          platform::FileRead& read, const FileKind& kind);

// The line of every allocation failure.
inline constexpr std::string_view kAllocateMemoryError = "    \xFE Allocate memory ERROR!!!\r\n";
// Prints it and ends the program with exit code 1.
[[noreturn]] void out_of_memory(platform::Console& console);

// A zero-filled block of size bytes; on failure "    \xFE Allocate memory ERROR!!!" and exit 1.
std::uint8_t* allocate_buffer(platform::Console& console, std::size_t size);

}  // namespace core
