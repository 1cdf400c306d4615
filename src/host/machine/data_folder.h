// The folder the data files come from, and whole-file loading by case-insensitive name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/machine/input_files.h"
#include "platform/platform.h"

namespace host {

// --data DIR; empty: $SUNRISE_DATA, else data/ beside the program, else share/sunrise beside
// the program's folder (an installed program), else the current folder.
void set_data_dir(const std::string& dir);
// The folder in use (decided at the first call).
const std::filesystem::path& data_folder();

// A data file name is one plain file name, never a path: no '/', '\\', "..", no zero byte.
bool is_plain_name(std::string_view name);
// The entry in folder whose name equals name ignoring ASCII case: a regular file before any
// other kind of entry (so that a folder or fifo of that name is reported, not skipped), then the
// exact spelling, then the first in name order. nullopt when there is none or the name is not
// plain.
std::optional<std::filesystem::path> find_data_file(const std::filesystem::path& folder,
                                                    std::string_view name);
// When the data folder does not exist, says so on stderr (once), naming the ways to choose one.
void report_missing_data_folder();
// The whole file from the data folder, of at most max_bytes (see read_file); kMissing also when
// the name is not plain.
platform::FileRead read_data_file(std::string_view name, std::uint64_t max_bytes,
                                  FileIdentity* identity = nullptr);

}  // namespace host
