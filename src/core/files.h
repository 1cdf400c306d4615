// Data files loaded whole by name, and zero-filled buffers: on failure the start-up ends with
// the console's line.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>
#include <vector>

#include "platform/memory.h"
#include "platform/platform.h"

namespace core {

// The whole data file. A missing file (or a name that is a path) ends the program with
// "    \xFE File Not Found : NAME\r\n", the name in upper case.
std::vector<std::uint8_t> load_file(platform::Platform& platform, std::string_view name);
// As load_file, but the bytes live in a block the caller gives back with free_block.
platform::Block load_file_temp(platform::Platform& platform, std::string_view name);

// A zero-filled block of size bytes; on failure "    \xFE Allocate memory ERROR!!!" and exit 1.
std::uint8_t* allocate_buffer(platform::Console& console, std::size_t size);

}  // namespace core
