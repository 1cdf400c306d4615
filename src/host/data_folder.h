// The folder the data files come from, and whole-file loading by case-insensitive name.
#pragma once

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// --data DIR; empty: $SUNRISE_DATA, else data/ beside the program, else the current folder.
void set_data_dir(const std::string& dir);
// The folder in use (decided at the first call).
const std::filesystem::path& data_folder();

// A data file name is one plain file name, never a path: no '/', '\\', "..", no zero byte.
bool is_plain_name(std::string_view name);
// The file in folder whose name equals name ignoring ASCII case (the exact spelling wins;
// otherwise the first in name order). nullopt when there is none or the name is not plain.
std::optional<std::filesystem::path> find_data_file(const std::filesystem::path& folder,
                                                    std::string_view name);
// When the data folder does not exist, says so on stderr (once), naming the ways to choose one.
void report_missing_data_folder();
// The whole file from the data folder; nullopt when it is missing, unreadable or not plain.
std::optional<std::vector<std::uint8_t>> read_data_file(std::string_view name);

}  // namespace host
