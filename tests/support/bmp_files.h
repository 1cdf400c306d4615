// Small BMP files built byte by byte for the decoder's and the loader's tests.
#pragma once

#include <algorithm>
#include <cstdint>
#include <vector>

#include "base/little_endian.h"

namespace testing_support {

using Bytes = std::vector<std::uint8_t>;

// Little-endian fields written into a file being built.
inline void put16(Bytes& b, std::size_t at, std::uint32_t v) {
    base::store_le16(b.data() + at, std::uint16_t(v));
}
inline void put32(Bytes& b, std::size_t at, std::uint32_t v) {
    base::store_le32(b.data() + at, v);
}

// A file with the 40-byte information header (or a longer one), the given colour table (4 bytes
// per entry) and the stored rows exactly as given, bottom row first.
struct BmpFields {
    std::int32_t width = 1;
    std::int32_t height = 1;
    std::uint16_t bits = 24;
    std::uint32_t compression = 0;
    std::uint32_t info_bytes = 40;
    Bytes palette{};
    Bytes pixels{};
};

inline Bytes make_bmp(const BmpFields& s) {
    const std::size_t table = 14 + s.info_bytes;
    const std::size_t offset = table + s.palette.size();
    Bytes b(offset, 0);
    b[0] = 'B', b[1] = 'M';
    put32(b, 2, std::uint32_t(offset + s.pixels.size()));
    put32(b, 10, std::uint32_t(offset));
    put32(b, 14, s.info_bytes);
    put32(b, 18, std::uint32_t(s.width));
    put32(b, 22, std::uint32_t(s.height));
    put16(b, 26, 1);
    put16(b, 28, s.bits);
    put32(b, 30, s.compression);
    std::copy(s.palette.begin(), s.palette.end(), b.begin() + std::ptrdiff_t(table));
    b.insert(b.end(), s.pixels.begin(), s.pixels.end());
    return b;
}

}  // namespace testing_support
