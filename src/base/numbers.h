// Numbers as the program takes them from outside (its command line, the page's address): plain
// decimal digits, nothing else, and no more than the type holds.
#pragma once

#include <charconv>
#include <cstdint>
#include <optional>
#include <string_view>

namespace base {

// "70" is 70; "", "+7", "-3", "1e3", "0x10", " 7", "7 " and 4294967296 are no count.
inline std::optional<std::uint32_t> parse_count(std::string_view text) {
    std::uint32_t value = 0;
    const auto [end, ec] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (text.empty() || ec != std::errc() || end != text.data() + text.size()) return std::nullopt;
    return value;
}

}  // namespace base
