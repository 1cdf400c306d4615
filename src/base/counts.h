// Counts held in a byte or a 16-bit word, where 0 stands for the full range (256 or 65536).
#pragma once

#include <cstdint>

namespace base {

constexpr int byte_count(std::uint8_t n) {
    return n == 0 ? 256 : n;
}

constexpr std::uint32_t word_count(std::uint16_t n) {
    return n == 0 ? 65536u : n;
}

}  // namespace base
