// Little-endian 16- and 32-bit values in byte buffers: the byte order of every file and BIOS block.
#pragma once

#include <cstdint>
#include <vector>

namespace base {

inline std::uint16_t load_le16(const std::uint8_t* p) {
    return std::uint16_t(p[0] | p[1] << 8);
}

inline std::uint32_t load_le32(const std::uint8_t* p) {
    return std::uint32_t(load_le16(p)) | std::uint32_t(load_le16(p + 2)) << 16;
}

inline void store_le16(std::uint8_t* p, std::uint16_t v) {
    p[0] = std::uint8_t(v);
    p[1] = std::uint8_t(v >> 8);
}

inline void store_le32(std::uint8_t* p, std::uint32_t v) {
    store_le16(p, std::uint16_t(v));
    store_le16(p + 2, std::uint16_t(v >> 16));
}

inline void append_le16(std::vector<std::uint8_t>& out, std::uint16_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

inline void append_le32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    append_le16(out, std::uint16_t(v));
    append_le16(out, std::uint16_t(v >> 16));
}

}  // namespace base
