// Finds data files by name in the data folder, as a DOS program would: case does not matter.
#include "host/machine/data_folder.h"

#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <system_error>

#include "base/escape.h"

namespace host {

namespace fs = std::filesystem;

namespace {

std::mutex folder_mutex;
std::string requested_dir;
std::optional<fs::path> chosen_folder;

char lower(char c) {
    return (c >= 'A' && c <= 'Z') ? char(c - 'A' + 'a') : c;
}

bool same_ignoring_case(std::string_view a, std::string_view b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(),
                                              [](char x, char y) { return lower(x) == lower(y); });
}

fs::path program_folder() {
    std::error_code ec;
    const fs::path exe = fs::read_symlink("/proc/self/exe", ec);
    return ec ? fs::path() : exe.parent_path();
}

fs::path choose_folder() {
    if (!requested_dir.empty()) return requested_dir;
    if (const char* env = std::getenv("SUNRISE_DATA"); env != nullptr && *env != '\0') return env;
    std::error_code ec;
    if (const fs::path beside = program_folder(); !beside.empty()) {
        // The build tree has data/ beside the program; an installed program has its data in
        // share/sunrise beside the folder it is in (PREFIX/bin/sunrise, PREFIX/share/sunrise),
        // which holds wherever the package was unpacked.
        for (const fs::path& folder : {beside / "data", beside.parent_path() / "share" / "sunrise"})
            if (fs::is_directory(folder, ec)) return folder;
    }
    // Last, as the DOS program did: the current folder.
    return fs::current_path(ec);
}

}  // namespace

void set_data_dir(const std::string& dir) {
    std::lock_guard lock(folder_mutex);
    requested_dir = dir;
    chosen_folder.reset();
}

const fs::path& data_folder() {
    std::lock_guard lock(folder_mutex);
    if (!chosen_folder) chosen_folder = choose_folder();
    return *chosen_folder;
}

bool is_plain_name(std::string_view name) {
    return !name.empty() && name != "." &&
           name.find_first_of(std::string_view("/\\\0", 3)) == name.npos &&
           name.find("..") == name.npos;
}

std::optional<fs::path> find_data_file(const fs::path& folder, std::string_view name) {
    if (!is_plain_name(name)) return std::nullopt;
    std::error_code ec;
    const fs::path exact = folder / std::string(name);
    if (fs::is_regular_file(exact, ec)) return exact;
    // Candidates in the order they are preferred: the exact spelling, then name order.
    std::vector<fs::path> candidates;
    for (fs::directory_iterator it(folder, ec), end; !ec && it != end; it.increment(ec)) {
        const std::string entry = it->path().filename().string();
        if (same_ignoring_case(entry, name) && entry != name) candidates.push_back(it->path());
    }
    std::sort(candidates.begin(), candidates.end());
    std::error_code exact_ec;
    if (fs::exists(fs::symlink_status(exact, exact_ec)))
        candidates.insert(candidates.begin(), exact);
    for (const fs::path& candidate : candidates) {
        std::error_code type_ec;
        if (fs::is_regular_file(candidate, type_ec)) return candidate;
    }
    if (candidates.empty()) return std::nullopt;
    return candidates.front();
}

void report_missing_data_folder() {
    static std::atomic<bool> reported{false};
    std::error_code ec;
    const fs::path& folder = data_folder();
    if (fs::is_directory(folder, ec) || reported.exchange(true)) return;
    std::fprintf(stderr,
                 "sunrise: no data folder at '%s' (choose one with --data DIR or SUNRISE_DATA)\n",
                 base::escaped(folder.string()).c_str());
}

platform::FileRead read_data_file(std::string_view name, std::uint64_t max_bytes,
                                  FileIdentity* identity) {
    const auto path = find_data_file(data_folder(), name);
    platform::FileRead missing;
    missing.status = platform::FileRead::Status::kMissing;
    if (!path) return missing;
    return read_file(path->string(), max_bytes, identity);
}

}  // namespace host
