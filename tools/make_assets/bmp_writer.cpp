// Encodes pictures as uncompressed Windows BMP files.
#include "bmp_writer.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <filesystem>
#include <stdexcept>
#include <string>

#include "base/little_endian.h"

namespace make_assets {

// Checks the whole picture before writing a byte and throws std::invalid_argument on a mismatch,
// so a caller gets either a complete file image or none. Sizes are worked out first because the
// headers state them ahead of the pixels.
std::vector<std::uint8_t> encode_bmp(const BmpPicture& p) {
    const bool palettised = p.bits != 24;
    if (p.bits != 24 && p.bits != 8 && p.bits != 4 && p.bits != 1)
        throw std::invalid_argument("unsupported bit depth");
    const std::size_t pixels = std::size_t(p.width) * std::size_t(p.height);
    if (p.width <= 0 || p.height <= 0 || (palettised ? p.index.size() : p.rgb.size()) != pixels)
        throw std::invalid_argument("picture size and pixel count disagree");
    // 256, 16 or 2 colours for 8, 4 or 1 bits. A shorter palette is accepted, since its real
    // length goes into the header.
    const std::size_t colours = palettised ? std::size_t(1) << p.bits : 0;
    if (palettised && (p.palette.empty() || p.palette.size() > colours))
        throw std::invalid_argument("palette does not fit the bit depth");
    // The packing loop relies on this check: an index below the palette size also fits in the
    // pixel's bits.
    for (std::uint8_t i : p.index)
        if (i >= p.palette.size()) throw std::invalid_argument("palette index out of range");

    // Rounds the row's bits up to whole 32-bit words: 5 pixels of 24 bits are 120 bits, (120 + 31)
    // / 32 = 4 words, so 16 bytes with one of padding.
    const std::uint32_t row_bytes = ((std::uint32_t(p.width) * p.bits + 31) / 32) * 4;
    const std::uint32_t table_bytes = std::uint32_t(p.palette.size()) * 4;
    // With a full 8-bit palette the pixels start at 14 + 40 + 1024 = 1078.
    const std::uint32_t data_offset = 14 + 40 + table_bytes;
    const std::uint32_t data_bytes = row_bytes * std::uint32_t(p.height);

    std::vector<std::uint8_t> out;
    out.reserve(data_offset + data_bytes);
    out.push_back('B');
    out.push_back('M');
    base::append_le32(out, data_offset + data_bytes);
    base::append_le32(out, 0);  // two reserved words
    base::append_le32(out, data_offset);
    base::append_le32(out, 40);
    base::append_le32(out, std::uint32_t(p.width));
    base::append_le32(out, std::uint32_t(p.height));  // positive: rows stored bottom row first
    base::append_le16(out, 1);                        // planes
    base::append_le16(out, std::uint16_t(p.bits));
    base::append_le32(out, 0);  // uncompressed
    base::append_le32(out, data_bytes);
    base::append_le32(out, 2835);  // 72 dots per inch, in dots per metre
    base::append_le32(out, 2835);
    base::append_le32(out, std::uint32_t(p.palette.size()));
    base::append_le32(out, 0);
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
                    // Positions past the right edge are filled with index 0: at 4 bits a row of 5
                    // pixels ends in a byte whose low half is 0.
                    const std::uint8_t v = x + k < p.width ? p.index[first + x + k] : 0;
                    // At 4 bits the shifts are 4 then 0; at 1 bit they run from 7 down to 0.
                    byte |= std::uint8_t(v << (8 - p.bits * (k + 1)));  // leftmost pixel highest
                }
                out.push_back(byte);
            }
        }
        // Only ever lengthens the row, because row_bytes was rounded up from the pixel bits.
        out.resize(start + row_bytes, 0);
    }
    return out;
}

bool write_file(const std::string& path, const std::vector<std::uint8_t>& bytes) {
    // Under a name of its own beside the file, made afresh (never through a link found there),
    // and renamed once whole: a picture cut short never stands under the name make takes as up
    // to date.
    const std::filesystem::path target(path);
    // Built up in steps: GCC 12 sees a false overlap in "." + string.
    std::string name(1, '.');
    name += target.filename().string();
    name += ".part-" + std::to_string(::getpid());
    // Staying in the target's directory keeps the rename within one file system, where it replaces
    // the old file in a single step.
    const std::filesystem::path temporary =
        (target.has_parent_path() ? target.parent_path() : ".") / name;
    const int fd =
        ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    std::size_t done = 0;
    while (done < bytes.size()) {
        // A write may take only part of the bytes, so the loop carries on from `done`; an
        // interrupted call is retried.
        const ssize_t n = ::write(fd, bytes.data() + done, bytes.size() - done);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        done += std::size_t(n);
    }
    // The close comes first so that the descriptor is released even after a short write; the
    // rename runs only if everything before it succeeded.
    const bool ok = ::close(fd) == 0 && done == bytes.size() &&
                    std::rename(temporary.c_str(), path.c_str()) == 0;
    if (!ok) ::unlink(temporary.c_str());
    return ok;
}

}  // namespace make_assets
