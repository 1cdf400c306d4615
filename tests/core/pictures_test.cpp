// Pictures and the font loaded from the data folder, and the lines that end the start-up when
// one cannot be used.
#include "core/pictures.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "bmp_files.h"
#include "fake_platform.h"
#include "gfx/types.h"
#include "platform/memory.h"
#include "program_run.h"

namespace {

using testing_support::BmpFields;
using testing_support::Bytes;
using testing_support::make_bmp;

// Comparisons cover all 32 bits, so the top byte has to be zero as well.
constexpr std::uint32_t kWhite = 0x00FFFFFF;

std::uint32_t read(const gfx::Texture& t, int x, int y) {
    return gfx::load_pixel(t.at(x, y));
}

// Gives each test a new, empty data folder that the fake machine reads from, and removes it
// afterwards.
class BmpLoad : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing_support::make_temp_dir("sunrise-bmp-load");
        ASSERT_FALSE(folder_.empty());
        machine_.files.set_folder(folder_);
    }
    void TearDown() override { std::filesystem::remove_all(folder_); }
    void write(const std::string& name, const Bytes& bytes) {
        // The temporary stream closes at the end of the statement, so the whole file is on disk
        // before a load. Writing a name again replaces the old contents.
        std::ofstream(folder_ / name, std::ios::binary)
            .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    }
    // What the console says when a load ends the start-up.
    std::string console_of_failing_load(const char* name) {
        // An EXPECT rather than an ASSERT, because a fatal assertion can't be used in a function
        // that returns a value.
        EXPECT_THROW(core::load_bmp(machine_.platform, name, {}), platform::Exit) << name;
        return machine_.console.take();
    }
    std::filesystem::path folder_;
    testing_support::FakePlatform machine_;
};

// The file is stored in lower case and asked for in capitals, so this also covers the lookup
// ignoring case.
TEST_F(BmpLoad, DecodesADataFile) {
    write("pic.bmp", make_bmp({.width = 1, .pixels = {1, 2, 3, 0}}));
    const formats::BmpImage image = core::load_bmp(machine_.platform, "PIC.BMP", {});
    EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 0}));
}

// A compressed picture and one with 3 bytes of pixels for 4 x 4 share one general line; only a
// missing file is named.
TEST_F(BmpLoad, RefusedFileEndsTheStartUpWithTheLoadErrorLine) {
    write("rle.bmp", make_bmp({.width = 1, .compression = 1, .pixels = {0, 0, 0, 0}}));
    write("short.bmp", make_bmp({.width = 4, .height = 4, .pixels = {1, 2, 3}}));
    for (const char* name : {"rle.bmp", "short.bmp"})
        EXPECT_EQ(console_of_failing_load(name), "    \xFE BMP file load error !!!\r\n") << name;
    EXPECT_EQ(console_of_failing_load("none.bmp"), "    \xFE File Not Found : NONE.BMP\r\n");
}

// A 1-bit font strip of the given size, every pixel drawn.
Bytes font_strip(int width, int height) {
    // BMP rows are padded to whole 32-bit words: a width of 10 gives 41 / 32 * 4 = 4 bytes, 16384
    // gives 2048.
    const std::size_t stride = (std::size_t(width) + 31) / 32 * 4;
    return make_bmp({.width = width,
                     .height = height,
                     .bits = 1,
                     .palette = {0, 0, 0, 0, 255, 255, 255, 0},
                     .pixels = Bytes(stride * std::size_t(height), 0)});
}

// With room for glyphs of 19 x 40, 23 glyphs one below the other: 1 to 19 wide, 23 to 942 high
// (rows below the last whole glyph are not read).
TEST_F(BmpLoad, FontWhoseGlyphsDoNotFitIsRefusedWithTheSizesItMayHave) {
    struct Case {
        int width, height;
        bool fits;
    };
    // The height limits follow from whole division by 23 glyphs: 942 / 23 is 40 and just fits, 943
    // / 23 is 41 and is too tall, 22 / 23 is 0 and leaves no row for a glyph.
    const Case cases[] = {
        {1, 23, true},    {19, 942, true},     {10, 230, true}, {10, 943, false},
        {20, 230, false}, {16384, 230, false}, {10, 22, false}, {3, 1, false},
    };
    // A refusal gives the file's block back as a load does.
    const int blocks = platform::live_blocks();
    for (const Case& c : cases) {
        write("fnt_a.bmp", font_strip(c.width, c.height));
        formats::BmpColours colours;
        const std::string size = std::to_string(c.width) + " x " + std::to_string(c.height);
        if (c.fits) {
            const gfx::Font font = core::load_font(machine_.platform, "fnt_a.bmp",
                                                   gfx::kFontAlphabet, {19, 40}, colours);
            EXPECT_EQ(font.glyph_width, c.width) << size;
            EXPECT_EQ(font.glyph_height, c.height / 23) << size;
            EXPECT_EQ(machine_.console.take(), "") << size;
        } else {
            EXPECT_THROW(core::load_font(machine_.platform, "fnt_a.bmp", gfx::kFontAlphabet,
                                         {19, 40}, colours),
                         platform::Exit)
                << size;
            EXPECT_EQ(
                machine_.console.take(),
                "    \xFE Font fnt_a.bmp must be 1 to 19 pixels wide and 23 to 942 high, not " +
                    size + "\r\n");
        }
        // Checked after the font has gone out of scope, so accepted and refused files must both
        // bring the count back to where it started.
        EXPECT_EQ(platform::live_blocks(), blocks) << size;
    }
}

// Builds the file by hand and follows it from the load to the drawn pixels.
TEST(Font, LoadedStripDrawsItsZeroBitsWhite) {
    // A 1-bit strip 8 wide, one row per glyph (23 rows): glyph 'b' (row 1) is 0x0F, the rest 0xFF.
    const std::filesystem::path folder = testing_support::make_temp_dir("sunrise-font");
    // 62 bytes are the 14-byte file header, the 40-byte info header and two 4-byte palette
    // entries. The palette stays all zero, so the white expected below can't come from the file.
    std::vector<std::uint8_t> file(62, 0);
    // These fields are little-endian and their values fit in the low byte: pixel data at 62, info
    // header of 40 bytes, width 8, height 23. The next line sets one plane and 1 bit per pixel.
    file[0] = 'B', file[1] = 'M', file[10] = 62, file[14] = 40, file[18] = 8, file[22] = 23;
    file[26] = 1, file[28] = 1;
    // A BMP of positive height stores its bottom row first, so the loop counts down to put glyph
    // row 0 last. Three zero bytes pad each row to four.
    for (int k = 22; k >= 0; --k)
        file.insert(file.end(), {std::uint8_t(k == 1 ? 0x0F : 0xFF), 0, 0, 0});
    std::ofstream(folder / "fnt_a.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(file.data()), std::streamsize(file.size()));
    testing_support::FakePlatform machine(folder);

    formats::BmpColours colours;
    const gfx::Font font =
        core::load_font(machine.platform, "fnt_a.bmp", gfx::kFontAlphabet, {19, 40}, colours);
    // The load reports through colours which colour each bit value was given.
    EXPECT_EQ(colours.set_bit_colour, 0u);
    EXPECT_EQ(colours.clear_bit_colour, kWhite);
    EXPECT_EQ(font.glyph_width, 8);
    EXPECT_EQ(font.glyph_height, 1);

    auto texture = std::make_unique<gfx::Texture>();
    gfx::write_text(font, {}, "ab", *texture, 0, 0);
    // The glyph for 'a' is 0xFF, all set bits, so columns 0 to 7 stay black. The one for 'b'
    // starts at column 8, and the four clear high bits of 0x0F make columns 8 to 11 white.
    for (int x = 0; x < 16; ++x)
        EXPECT_EQ(read(*texture, x, 0), (x >= 8 && x < 12) ? kWhite : 0u) << x;
    std::filesystem::remove_all(folder);
}

}  // namespace
