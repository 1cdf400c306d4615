// Encodes pictures as uncompressed Windows BMP files.
#include "bmp_writer.h"

#include <cstdio>
#include <stdexcept>

namespace make_assets {
namespace {

void put16(std::vector<std::uint8_t>& out, std::uint32_t v) {
    out.push_back(std::uint8_t(v));
    out.push_back(std::uint8_t(v >> 8));
}

void put32(std::vector<std::uint8_t>& out, std::uint32_t v) {
    put16(out, v & 0xFFFF);
    put16(out, v >> 16);
}

}  // namespace

std::vector<std::uint8_t> encode_bmp(const BmpPicture& p) {
    const bool palettised = p.bits != 24;
    if (p.bits != 24 && p.bits != 8 && p.bits != 4 && p.bits != 1)
        throw std::invalid_argument("unsupported bit depth");
    const std::size_t pixels = std::size_t(p.width) * std::size_t(p.height);
    if (p.width <= 0 || p.height <= 0 || (palettised ? p.index.size() : p.rgb.size()) != pixels)
        throw std::invalid_argument("picture size and pixel count disagree");
    const std::size_t colours = palettised ? std::size_t(1) << p.bits : 0;
    if (palettised && (p.palette.empty() || p.palette.size() > colours))
        throw std::invalid_argument("palette does not fit the bit depth");
    for (std::uint8_t i : p.index)
        if (i >= p.palette.size()) throw std::invalid_argument("palette index out of range");

    const std::uint32_t row_bytes = ((std::uint32_t(p.width) * p.bits + 31) / 32) * 4;
    const std::uint32_t table_bytes = std::uint32_t(p.palette.size()) * 4;
    const std::uint32_t data_offset = 14 + 40 + table_bytes;
    const std::uint32_t data_bytes = row_bytes * std::uint32_t(p.height);

    std::vector<std::uint8_t> out;
    out.reserve(data_offset + data_bytes);
    out.push_back('B');
    out.push_back('M');
    put32(out, data_offset + data_bytes);
    put32(out, 0);  // two reserved words
    put32(out, data_offset);
    put32(out, 40);
    put32(out, std::uint32_t(p.width));
    put32(out, std::uint32_t(p.height));  // positive: rows stored bottom row first
    put16(out, 1);                        // planes
    put16(out, std::uint32_t(p.bits));
    put32(out, 0);  // uncompressed
    put32(out, data_bytes);
    put32(out, 2835);  // 72 dots per inch, in dots per metre
    put32(out, 2835);
    put32(out, std::uint32_t(p.palette.size()));
    put32(out, 0);
    for (const Rgb& c : p.palette) {
        out.push_back(c.b);
        out.push_back(c.g);
        out.push_back(c.r);
        out.push_back(0);
    }
    for (int y = p.height - 1; y >= 0; --y) {
        const std::size_t start = out.size();
        const std::size_t first = std::size_t(y) * std::size_t(p.width);
        if (p.bits == 24) {
            for (int x = 0; x < p.width; ++x) {
                const Rgb& c = p.rgb[first + x];
                out.push_back(c.b);
                out.push_back(c.g);
                out.push_back(c.r);
            }
        } else {
            const int per_byte = 8 / p.bits;
            for (int x = 0; x < p.width; x += per_byte) {
                std::uint8_t byte = 0;
                for (int k = 0; k < per_byte; ++k) {
                    const std::uint8_t v = x + k < p.width ? p.index[first + x + k] : 0;
                    byte |= std::uint8_t(v << (8 - p.bits * (k + 1)));  // leftmost pixel highest
                }
                out.push_back(byte);
            }
        }
        out.resize(start + row_bytes, 0);
    }
    return out;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    std::FILE* f = std::fopen(path.c_str(), "wb");
    if (!f) return false;
    const bool ok = std::fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return std::fclose(f) == 0 && ok;
}

}  // namespace make_assets
