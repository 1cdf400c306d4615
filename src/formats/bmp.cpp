// The BMP decoder proper: bounds-checked header parsing and one row decoder per depth.
#include "formats/bmp.h"

#include <algorithm>
#include <array>
#include <cstring>
#include <new>
#include <utility>

#include "base/little_endian.h"

namespace formats {
namespace {

// Turns a BMP held in memory into 32-bit pixels, top row first. Both entry points parse through
// read_header and share valid_size, so they agree on which sides are acceptable. decode_bmp
// settles compression, depth, size and file length before it allocates, fetches a palette for 4
// and 8 bits, then converts row by row. The row decoder checks no bounds itself and relies on
// those earlier tests. The image is assigned last, so a refusal leaves it as it was.
constexpr std::size_t kFileHeaderBytes = 14;

// Callers check that the bytes are there.
std::uint32_t read_u16(std::span<const std::uint8_t> f, std::size_t at) {
    return base::load_le16(f.data() + at);
}

std::uint32_t read_u32(std::span<const std::uint8_t> f, std::size_t at) {
    return base::load_le32(f.data() + at);
}

struct Header {
    std::int64_t width = 0;
    // Held in 64 bits so that negating the lowest 32-bit height, -2147483648, cannot overflow.
    std::int64_t height = 0;  // negative: stored top row first
    std::uint32_t bits = 0;
    std::uint32_t compression = 0;
    std::uint32_t colours_used = 0;
    std::size_t table_offset = 0;
    std::size_t table_entry_bytes = 4;
    std::size_t pixel_offset = 0;
};

BmpStatus read_header(std::span<const std::uint8_t> f, Header& h) {
    // 18 bytes cover the signature, the pixel offset at 10 and the header size at 14, which are
    // read before the full header length is known.
    if (f.size() < kFileHeaderBytes + 4 || f[0] != 'B' || f[1] != 'M') return BmpStatus::kNotBmp;
    h.pixel_offset = read_u32(f, 10);
    const std::uint32_t info_bytes = read_u32(f, 14);
    switch (info_bytes) {
        case 12:  // OS/2 1.x: 16-bit sizes, 3-byte colour table entries
        case 16:  // OS/2 2.x, shortened to the fields up to the depth
        case 40:
        case 52:
        case 56:
        case 64:  // OS/2 2.x
        case 108:
        case 124:
            break;
        default:
            return BmpStatus::kUnsupportedHeader;
    }
    // This one check covers every field read below: with 12 bytes the depth ends at 26, with 16 it
    // ends at 30, and from 40 on the colour count ends at 50, inside the 54 bytes present.
    if (f.size() < kFileHeaderBytes + info_bytes) return BmpStatus::kNotBmp;
    h.table_offset = kFileHeaderBytes + info_bytes;
    if (info_bytes == 12) {
        // Unsigned sides, stored bottom row first: a height of 0xFFFF is 65535 rows (refused
        // as too large), not one top-down row.
        h.width = read_u16(f, 18);
        h.height = read_u16(f, 20);
        h.bits = read_u16(f, 24);
        h.table_entry_bytes = 3;
        return BmpStatus::kOk;
    }
    h.width = std::int32_t(read_u32(f, 18));
    h.height = std::int32_t(read_u32(f, 22));
    h.bits = read_u16(f, 28);
    // The 16-byte header ends after the depth, so compression and colour count keep their 0:
    // uncompressed, with a full table.
    if (info_bytes >= 40) {
        h.compression = read_u32(f, 30);
        h.colours_used = read_u32(f, 46);
    }
    return BmpStatus::kOk;
}

// The image's colour table as pixel values; indices the file does not hold stay black.
std::array<std::uint32_t, 256> read_palette(std::span<const std::uint8_t> f, const Header& h) {
    std::array<std::uint32_t, 256> palette{};
    // Called for 4 and 8 bits only, giving 16 or 256 entries, so the count never exceeds the
    // array.
    const std::size_t full = std::size_t(1) << h.bits;
    std::size_t count = (h.colours_used != 0 && h.colours_used < full) ? h.colours_used : full;
    std::size_t end = f.size();
    // Pixel data placed after the table's start also ends the table. With 4-byte entries, a table
    // at 54 and pixels at 94 leave room for 10 entries. An offset at or before the table sets no
    // limit.
    if (h.pixel_offset > h.table_offset) end = std::min(end, h.pixel_offset);
    const std::size_t room = end > h.table_offset ? end - h.table_offset : 0;
    count = std::min(count, room / h.table_entry_bytes);
    for (std::size_t i = 0; i < count; ++i) {
        const std::size_t at = h.table_offset + i * h.table_entry_bytes;
        // The entry's fourth (reserved) byte is not copied: palette pixels get a fourth byte 0.
        palette[i] =
            std::uint32_t(f[at]) | std::uint32_t(f[at + 1]) << 8 | std::uint32_t(f[at + 2]) << 16;
    }
    return palette;
}

void put(std::uint8_t* out, std::uint32_t pixel) {
    std::memcpy(out, &pixel, 4);
}

// Writes width x 4 bytes to out. The caller must have checked the depth, since a value without a
// case writes nothing, and that the input row is present in full.
void decode_row(const std::uint8_t* in, std::uint8_t* out, std::size_t width, std::uint32_t bits,
                const std::array<std::uint32_t, 256>& palette, const BmpColours& colours) {
    switch (bits) {
        case 32:
            for (std::size_t x = 0; x < width; ++x, in += 4, out += 4) {
                out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0;
            }
            break;
        case 24:
            for (std::size_t x = 0; x < width; ++x, in += 3, out += 4) {
                out[0] = in[0], out[1] = in[1], out[2] = in[2], out[3] = 0;
            }
            break;
        case 16:
            // 0rrrrrgg gggbbbbb; a 5-bit value v widens to (v << 3) | (v >> 2) so 31 becomes 255.
            for (std::size_t x = 0; x < width; ++x, in += 2, out += 4) {
                const std::uint32_t v = base::load_le16(in);
                const std::uint32_t b = v & 31, g = (v >> 5) & 31, r = (v >> 10) & 31;
                out[0] = std::uint8_t(b << 3 | b >> 2);
                out[1] = std::uint8_t(g << 3 | g >> 2);
                out[2] = std::uint8_t(r << 3 | r >> 2);
                out[3] = 0;
            }
            break;
        case 8:
            for (std::size_t x = 0; x < width; ++x, out += 4) put(out, palette[in[x]]);
            break;
        case 4:
            for (std::size_t x = 0; x < width; ++x, out += 4) {
                const std::uint8_t byte = in[x >> 1];
                // The high half of a byte is the left pixel: 0x3A gives entry 3, then entry 10.
                put(out, palette[(x & 1) ? (byte & 15) : (byte >> 4)]);
            }
            break;
        case 1:
            for (std::size_t x = 0; x < width; ++x, out += 4) {
                // The highest bit is the leftmost pixel: x = 10 reads byte 1, bit 5.
                const bool set = (in[x >> 3] >> (7 - (x & 7))) & 1;
                put(out, set ? colours.set_bit_colour : colours.clear_bit_colour);
            }
            break;
    }
}

bool valid_size(const Header& h) {
    const std::int64_t rows = h.height < 0 ? -h.height : h.height;
    return h.width > 0 && h.width <= kMaxBmpSide && rows > 0 && rows <= kMaxBmpSide;
}

}  // namespace

// Looks at neither compression, depth nor file length, so true does not promise that decode_bmp
// will succeed. On false both outputs are left alone.
bool read_bmp_size(std::span<const std::uint8_t> file, std::int32_t& width, std::int32_t& height) {
    Header h;
    if (read_header(file, h) != BmpStatus::kOk || !valid_size(h)) return false;
    width = std::int32_t(h.width);
    height = std::int32_t(h.height < 0 ? -h.height : h.height);
    return true;
}

BmpStatus decode_bmp(std::span<const std::uint8_t> file, const BmpColours& colours,
                     BmpImage& image) {
    Header h;
    if (const BmpStatus s = read_header(file, h); s != BmpStatus::kOk) return s;
    if (h.compression != 0) return BmpStatus::kCompressed;
    switch (h.bits) {
        case 1:
        case 4:
        case 8:
        case 16:
        case 24:
        case 32:
            break;
        default:
            return BmpStatus::kUnsupportedDepth;
    }
    const bool top_down = h.height < 0;
    const std::int64_t rows = top_down ? -h.height : h.height;
    // Must come before the conversions and products below, which need positive, bounded sides.
    if (!valid_size(h)) return BmpStatus::kBadSize;
    const std::size_t width = std::size_t(h.width);
    // Stored rows are padded to whole 4-byte words; the last row need not carry its padding.
    const std::size_t stride = (width * h.bits + 31) / 32 * 4;
    // Ten pixels of 24 bits take 30 bytes in a stride of 32, so three rows need 2 x 32 + 30 = 94
    // bytes.
    const std::size_t row_bytes = (width * h.bits + 7) / 8;
    const std::size_t needed = std::size_t(rows - 1) * stride + row_bytes;
    // The offset is compared first so that the subtraction cannot wrap below zero; adding offset
    // and needed instead could overflow a 32-bit size.
    if (h.pixel_offset > file.size() || file.size() - h.pixel_offset < needed) {
        return BmpStatus::kTruncated;
    }

    std::array<std::uint32_t, 256> palette{};
    if (h.bits == 4 || h.bits == 8) palette = read_palette(file, h);

    std::vector<std::uint8_t> pixels;
    try {
        pixels.resize(width * std::size_t(rows) * 4);
    } catch (const std::bad_alloc&) {
        return BmpStatus::kOutOfMemory;
    }
    const std::uint8_t* stored = file.data() + h.pixel_offset;
    for (std::size_t k = 0; k < std::size_t(rows); ++k, stored += stride) {
        // Files are read front to back either way; in a bottom-up file of 3 rows, stored row 0
        // lands in output row 2.
        const std::size_t y = top_down ? k : std::size_t(rows) - 1 - k;
        decode_row(stored, pixels.data() + y * width * 4, width, h.bits, palette, colours);
    }
    image.width = std::int32_t(width);
    image.height = std::int32_t(rows);
    image.pixels = std::move(pixels);
    return BmpStatus::kOk;
}

}  // namespace formats
