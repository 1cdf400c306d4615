// The pictures and the font that make_assets writes into the data folder.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "formats/bmp.h"
#include "program_run.h"

namespace {

// Compares the bitmaps in the data folder with a table of intended sizes and depths, in three
// passes over the same table. The first reads the raw header fields and works out the file size
// from them, the second decodes each file with the program's own loader and looks at the pixels,
// and the third runs make_assets again and compares bytes. A new picture needs a row in the table
// to be covered, and a changed size must be changed there too.
struct Expected {
    const char* file;
    int width, height, bits;
    bool keyed;  // drawn with black transparent: the surround must be pure black
};

// The start-up copies these into textures and screens of fixed sizes.
const Expected kFiles[] = {
    {"fnt_a.bmp", 10, 230, 1, false},     {"gandzia.bmp", 128, 128, 1, false},
    {"gandzia2.bmp", 64, 64, 4, true},    {"plamy.bmp", 256, 256, 8, false},
    {"palma.bmp", 128, 128, 4, true},     {"slonko2.bmp", 128, 128, 24, true},
    {"ve'nor.bmp", 128, 64, 8, true},     {"p3.bmp", 64, 256, 4, true},
    {"p1.bmp", 256, 256, 24, true},       {"forestmo.bmp", 128, 128, 1, false},
    {"forestti.bmp", 128, 128, 1, false}, {"forestru.bmp", 128, 128, 1, false},
    {"mog.bmp", 256, 256, 24, true},      {"rud.bmp", 256, 256, 8, true},
    {"tib.bmp", 256, 256, 8, true},       {"wmogr.bmp", 320, 200, 24, false},
    {"UFOflow.bmp", 320, 200, 8, false},
};

using base::load_le16;
using base::load_le32;
using testing_support::read_file;

std::string data_path(const char* file) {
    return std::string(SUNRISE_DATA_DIR) + "/" + file;
}

TEST(AssetFiles, HeadersDescribeTheIntendedPicture) {
    for (const Expected& e : kFiles) {
        SCOPED_TRACE(e.file);
        const std::vector<std::uint8_t> b = read_file(data_path(e.file));
        // The two headers take 14 + 40 bytes; the loads below reach offset 49, so a shorter file
        // must stop the test here.
        ASSERT_GE(b.size(), 54u);
        // Rows are padded to whole 32-bit words: 10 pixels of 1 bit give (10 + 31) / 32 * 4 = 4
        // bytes.
        const std::uint32_t row_bytes = (std::uint32_t(e.width) * e.bits + 31) / 32 * 4;
        const std::uint32_t colours = load_le32(b.data() + 46);
        // A stored count of 0 means a full table, 2 entries for 1 bit or 256 for 8 bits; 24-bit
        // pictures have none.
        const std::uint32_t table = e.bits == 24 ? 0 : (colours ? colours : 1u << e.bits);
        EXPECT_EQ(b[0], 'B');
        EXPECT_EQ(b[1], 'M');
        EXPECT_EQ(load_le32(b.data() + 2), b.size());
        EXPECT_EQ(load_le32(b.data() + 6), 0u);
        EXPECT_EQ(load_le32(b.data() + 10), 54 + 4 * table);
        EXPECT_EQ(load_le32(b.data() + 14), 40u);
        EXPECT_EQ(load_le32(b.data() + 18), std::uint32_t(e.width));
        EXPECT_EQ(load_le32(b.data() + 22), std::uint32_t(e.height));  // positive: bottom row first
        EXPECT_EQ(std::uint32_t(load_le16(b.data() + 26)), 1u);
        EXPECT_EQ(std::uint32_t(load_le16(b.data() + 28)), std::uint32_t(e.bits));
        EXPECT_EQ(load_le32(b.data() + 30), 0u);
        EXPECT_EQ(load_le32(b.data() + 34), row_bytes * e.height);
        EXPECT_LE(colours, e.bits == 24 ? 0u : 1u << e.bits);
        // With a full table, fnt_a.bmp comes to 54 + 8 + 4 * 230 = 982 bytes.
        EXPECT_EQ(b.size(), 54 + 4 * table + std::size_t(row_bytes) * e.height);
        // Row padding is zero.
        const std::uint32_t used = (std::uint32_t(e.width) * e.bits + 7) / 8;
        // The size is tested again because a failed EXPECT does not stop the test, and the reads
        // below would run past a short file. In fnt_a.bmp the pixels use 2 of 4 bytes, so bytes 2
        // and 3 of each row must be zero.
        for (int y = 0; y < e.height && b.size() >= 54 + 4 * table + row_bytes * e.height; ++y)
            for (std::uint32_t i = used; i < row_bytes; ++i)
                ASSERT_EQ(b[54 + 4 * table + y * row_bytes + i], 0) << "row " << y;
    }
}

TEST(AssetFiles, DecodeWithTheDemosLoader) {
    // The colours the start-up gives 1-bit pictures, and the font's.
    const formats::BmpColours picture{0x0010FF10, 0x00055005};
    // The font is decoded as white on black, which the count of 255s below relies on.
    const formats::BmpColours font{0, 0x00FFFFFF};
    for (const Expected& e : kFiles) {
        SCOPED_TRACE(e.file);
        const std::vector<std::uint8_t> b = read_file(data_path(e.file));
        formats::BmpImage img;
        const bool is_font = std::strcmp(e.file, "fnt_a.bmp") == 0;
        ASSERT_EQ(formats::decode_bmp(b, is_font ? font : picture, img), formats::BmpStatus::kOk);
        EXPECT_EQ(img.width, e.width);
        EXPECT_EQ(img.height, e.height);
        if (e.keyed) {
            // The four corners lie outside the drawing; any colour there would show as a box.
            for (int y : {0, e.height - 1})
                for (int x : {0, e.width - 1})
                    EXPECT_EQ(std::memcmp(img.row(y) + 4 * x, "\0\0\0\0", 4), 0)
                        << "corner " << x << "," << y;
        }
        // Nothing is one flat colour.
        bool varied = false;
        // Compares each pixel with the first one by three of its four bytes and stops at the first
        // difference; the fourth byte alone does not count as variety.
        for (std::size_t i = 4; i < img.pixels.size() && !varied; i += 4)
            varied = std::memcmp(&img.pixels[i], &img.pixels[0], 3) != 0;
        EXPECT_TRUE(varied);
        if (is_font) {
            // Every one of the 23 glyphs has white (drawn) pixels.
            for (int k = 0; k < 23; ++k) {
                // Glyphs are stacked in cells of 10 x 10, so glyph 22 fills rows 220 to 229. At
                // least 9 of its 100 pixels must be white.
                int ink = 0;
                for (int y = k * 10; y < k * 10 + 10; ++y)
                    for (int x = 0; x < 10; ++x) ink += img.row(y)[4 * x] == 255;
                EXPECT_GT(ink, 8) << "glyph " << k;
            }
        }
    }
}

// Writes the whole set into a temporary folder and compares it with the data folder, so output
// that varies from run to run, or data older than the tool, fails here.
TEST(AssetFiles, TheToolWritesTheSameBytesEveryRun) {
    const std::filesystem::path dir = testing_support::make_temp_dir("sunrise-assets");
    ASSERT_FALSE(dir.empty());
    const std::string tool = std::string(SUNRISE_BINARY_DIR) + "/tools/make_assets/make_assets";
    ASSERT_EQ(std::system(("'" + tool + "' '" + dir.string() + "'").c_str()), 0);
    for (const Expected& e : kFiles) {
        SCOPED_TRACE(e.file);
        const std::vector<std::uint8_t> again = read_file(dir / e.file);
        // read_file gives an empty vector for a missing file, and two missing files would
        // otherwise compare equal.
        EXPECT_FALSE(again.empty());
        EXPECT_TRUE(again == read_file(data_path(e.file)));
    }
    std::filesystem::remove_all(dir);
}

}  // namespace
