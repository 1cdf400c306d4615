// Writes the seed files of the module and font fuzzers: small modules and font strips made here,
// of the shapes the program meets (and a few it must refuse).
//   make_seeds XM_FOLDER FONT_FOLDER
#include <cmath>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "xm_writer/xm_writer.h"

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps each byte as it is, without line-end translation, and an existing file of that
// name is replaced. The stream is a temporary, so the file is closed when the statement ends.
void save(const fs::path& path, const Bytes& bytes) {
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

xm_writer::XmInstrument instrument(std::size_t frames, bool sixteen_bit, bool looped) {
    xm_writer::XmInstrument ins;
    xm_writer::XmSample s;
    s.sixteen_bit = sixteen_bit;
    // The peak has to fit the sample width: 60 stays within a signed byte, 8000 within 16 bits,
    // though both are stored here as int16. A step of 0.3 radians gives a wave of about 21 frames.
    for (std::size_t i = 0; i < frames; ++i)
        s.data.push_back(std::int16_t((sixteen_bit ? 8000 : 60) * std::sin(double(i) * 0.3)));
    // The loop covers the whole sample and its length is counted in frames, not bytes, so a 16-bit
    // sample of 64 frames gets 64.
    if (looped) {
        s.loop = xm_writer::XmLoop::kForward;
        s.loop_length = std::uint32_t(frames);
    }
    ins.samples.push_back(s);
    return ins;
}

// Rows with notes, the two sync commands, a break and a jump.
xm_writer::XmModule song(int channels, int patterns) {
    xm_writer::XmModule m;
    m.channels = channels;
    m.speed = 3;
    for (int p = 0; p < patterns; ++p) {
        xm_writer::XmPattern pat(16, channels);
        pat.at(0, 0) = {49, 1, 0x40, 0, 0};
        // Each pattern carries its own parameter, F0 to F3 for four patterns. From p = 16 on the
        // sum would leave the F0 to FF range and no longer be an EFx command.
        pat.at(2, 0).effect = 14, pat.at(2, 0).param = 0xF0 + std::uint8_t(p);  // EFx
        pat.at(4, channels - 1).effect = 32;                                    // W
        pat.at(6, 0) = {61, 2, 0x30, 0x0C, 0x20};                               // all five fields
        // Only the last pattern jumps; the others run through their 16 rows into the next order.
        if (p + 1 == patterns) pat.at(12, 0).effect = 0x0B;                     // back to the start
        m.patterns.push_back(pat);
        m.orders.push_back(std::uint8_t(p));
    }
    // Cells count instruments from 1, so the 1 and 2 written above mean the first and second entry
    // here: a looped 16-bit sample and an unlooped 8-bit one.
    m.instruments = {instrument(64, true, true), instrument(40, false, false)};
    return m;
}

// A 1-bit BMP, width x height, bit (x + y) % 3 == 0 clear (drawn), the rest set.
Bytes font_strip(int width, int height, bool top_down = false) {
    // A BMP row takes one bit per pixel here, rounded up to whole 32-bit words: width 10 gives 41
    // / 32 = 1 word, 4 bytes; width 33 would give 8.
    const std::size_t stride = (std::size_t(width) + 31) / 32 * 4;
    // File header, info header, then two palette entries of four bytes: the pixels start at byte
    // 62.
    const std::size_t offset = 14 + 40 + 8;
    // Starting from zero leaves each header field not set below at 0 and each pixel bit clear, so
    // the loop only has to set bits.
    Bytes b(offset + stride * std::size_t(height), 0);
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    put32(10, std::uint32_t(offset));
    put32(14, 40);
    put32(18, std::uint32_t(width));
    // A negative height marks rows stored from the top down. For 23 the field holds -23 in two's
    // complement, the bytes E9 FF FF FF.
    put32(22, std::uint32_t(top_down ? -height : height));
    b[26] = 1, b[28] = 1;
    b[58] = b[59] = b[60] = 255;  // palette: black, white
    // The leftmost pixel is the highest bit of its byte. In row 0 the pixels 0, 3 and 6 stay
    // clear, so the first byte becomes 0x6D.
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if ((x + y) % 3 != 0)
                b[offset + std::size_t(y) * stride + std::size_t(x) / 8] |=
                    std::uint8_t(0x80 >> (x % 8));
    return b;
}

// A 24-bit BMP of one colour.
Bytes colour_strip(int width, int height) {
    const std::size_t stride = (std::size_t(width) * 3 + 3) / 4 * 4;
    // The fill makes each pixel byte 0x80, row padding included; the loop below then clears the 54
    // header bytes before their fields are written.
    Bytes b(54 + stride * std::size_t(height), 0x80);
    for (std::size_t i = 0; i < 54; ++i) b[i] = 0;
    const auto put32 = [&](std::size_t at, std::uint32_t v) {
        for (int i = 0; i < 4; ++i) b[at + std::size_t(i)] = std::uint8_t(v >> (8 * i));
    };
    b[0] = 'B', b[1] = 'M';
    put32(2, std::uint32_t(b.size()));
    put32(10, 54);
    put32(14, 40);
    put32(18, std::uint32_t(width));
    put32(22, std::uint32_t(height));
    b[26] = 1, b[28] = 24;
    return b;
}

}  // namespace

int main(int argc, char** argv) {
    if (argc != 3) return 2;
    const fs::path xm = argv[1], font = argv[2];
    fs::create_directories(xm);
    fs::create_directories(font);

    const Bytes one = xm_writer::write_xm(song(1, 1));
    save(xm / "one_channel.xm", one);
    save(xm / "four_patterns.xm", xm_writer::write_xm(song(4, 4)));
    // Clearing the instrument list is not enough: the cells still name instruments 1 and 2, so
    // these are set to 0 too. Notes and sync commands stay.
    xm_writer::XmModule bare = song(2, 2);
    bare.instruments.clear();
    for (auto& p : bare.patterns)
        for (auto& cell : p.cells) cell.instrument = 0;
    save(xm / "no_instruments.xm", xm_writer::write_xm(bare));
    // The second instrument's 40 one-byte frames come last in the file, so losing 30 bytes ends it
    // inside that sample, with the headers whole.
    save(xm / "cut_in_sample.xm", Bytes(one.begin(), one.end() - 30));

    // Heights 230, 23 and 184 are multiples of 23; 942 leaves 22 lines over (23 x 40 = 920), and
    // 22 is less than one line for each 23rd.
    save(font / "font_10x230.bmp", font_strip(10, 230));
    save(font / "font_19x942.bmp", font_strip(19, 942));
    save(font / "font_1x23_top_down.bmp", font_strip(1, 23, true));
    save(font / "font_too_wide.bmp", font_strip(20, 230));
    save(font / "font_too_short.bmp", font_strip(10, 22));
    save(font / "font_24bit.bmp", colour_strip(8, 184));
    return 0;
}
