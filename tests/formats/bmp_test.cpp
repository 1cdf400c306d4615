// BMP decoding: small hand-built files for each depth and refusal, and the BMP Suite corpus walk.
#include "formats/bmp.h"

#include <gtest/gtest.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "bmp_files.h"

namespace {

using testing_support::BmpFields;
using testing_support::Bytes;
using testing_support::make_bmp;
using testing_support::put16;
using testing_support::put32;

// Uses EXPECT because googletest's ASSERT macros need a function that returns void. After a failed
// decode the test therefore runs on with whatever the image holds, so a test that indexes pixels
// should first assert the sizes it relies on.
formats::BmpImage decode_ok(const Bytes& file, const formats::BmpColours& colours = {}) {
    formats::BmpImage image;
    EXPECT_EQ(formats::decode_bmp(file, colours, image), formats::BmpStatus::kOk);
    return image;
}

// Copies the four stored bytes at (x, y), in the order blue, green, red, fourth, with row 0 at the
// top. Nothing checks x or y here, so the caller must stay inside the image. The copy lets
// EXPECT_EQ compare and print the pixel as one value.
Bytes pixel(const formats::BmpImage& image, int x, int y) {
    const std::uint8_t* p = image.row(y) + x * 4;
    return Bytes(p, p + 4);
}

TEST(BmpDecode, TwentyFourBitRowsArePaddedAndStoredBottomUp) {
    // 2 x 2: six pixel bytes and two padding bytes per stored row.
    const Bytes file = make_bmp({.width = 2,
                                 .height = 2,
                                 .bits = 24,
                                 .pixels = {1, 2, 3, 4, 5, 6, 0xEE, 0xEE,  //
                                            7, 8, 9, 10, 11, 12, 0xEE, 0xEE}});
    const formats::BmpImage image = decode_ok(file);
    ASSERT_EQ(image.width, 2);
    ASSERT_EQ(image.height, 2);
    ASSERT_EQ(image.pixels.size(), 16u);
    // The second stored row comes out first, and each 3-byte pixel gains a fourth byte of 0. A
    // decoder that took rows as 6 bytes instead of 8 would bring the 0xEE padding into the result.
    EXPECT_EQ(image.pixels, (Bytes{7, 8, 9, 0, 10, 11, 12, 0, 1, 2, 3, 0, 4, 5, 6, 0}));
}

TEST(BmpDecode, TextureSizedFileGivesATextureAndItsLastStoredRowOnTop) {
    // A row of 256 * 3 = 768 bytes is already a multiple of four, so the stored rows follow each
    // other without padding.
    Bytes rows(256 * 256 * 3);
    // Stored row k is filled with the byte k, so a decoded pixel names the stored row it came
    // from: output row y must hold 255 - y. Row 0 gives 255, row 1 gives 254 and row 255 gives 0.
    for (std::size_t k = 0; k < 256; ++k)
        for (std::size_t x = 0; x < 256 * 3; ++x) rows[k * 768 + x] = std::uint8_t(k);
    const formats::BmpImage image =
        decode_ok(make_bmp({.width = 256, .height = 256, .pixels = rows}));
    // 256 * 256 pixels of four bytes each.
    ASSERT_EQ(image.pixels.size(), 262144u);
    EXPECT_EQ(pixel(image, 0, 0), (Bytes{255, 255, 255, 0}));
    EXPECT_EQ(pixel(image, 255, 255), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(pixel(image, 7, 1), (Bytes{254, 254, 254, 0}));
}

TEST(BmpDecode, PalettisedAndOneBitPixels) {
    // Sixteen entries of blue, green, red and a reserved byte. Entry i holds 10i, 10i + 1, 10i +
    // 2, so a wrong index or a swapped channel changes the result; the largest value, 152 for
    // entry 15, still fits a byte.
    Bytes palette(16 * 4, 0);
    for (std::uint8_t i = 0; i < 16; ++i) {
        palette[i * 4] = std::uint8_t(i * 10), palette[i * 4 + 1] = std::uint8_t(i * 10 + 1);
        palette[i * 4 + 2] = std::uint8_t(i * 10 + 2), palette[i * 4 + 3] = 99;
    }
    // Replaces the (0, 1, 2) that the loop gave entry 0, so that index 0 yields a colour clearly
    // apart from black.
    palette[0] = 10, palette[1] = 20, palette[2] = 30;  // entry 0: blue 10, green 20, red 30

    // 8 bits: the reserved byte 99 is not copied.
    const formats::BmpImage eight =
        decode_ok(make_bmp({.width = 2, .bits = 8, .palette = palette, .pixels = {0, 15, 0, 0}}));
    EXPECT_EQ(pixel(eight, 0, 0), (Bytes{10, 20, 30, 0}));
    EXPECT_EQ(pixel(eight, 1, 0), (Bytes{150, 151, 152, 0}));

    // 4 bits: the high half is the left pixel.
    const formats::BmpImage four = decode_ok(
        make_bmp({.width = 3, .bits = 4, .palette = palette, .pixels = {0x5A, 0x30, 0, 0}}));
    // 0x5A holds index 5 and then index 10. The third pixel is the high half of 0x30, index 3; its
    // low half belongs to no pixel because the width is odd.
    EXPECT_EQ(pixel(four, 0, 0), (Bytes{50, 51, 52, 0}));
    EXPECT_EQ(pixel(four, 1, 0), (Bytes{100, 101, 102, 0}));
    EXPECT_EQ(pixel(four, 2, 0), (Bytes{30, 31, 32, 0}));

    // 1 bit: the two colours, all four bytes, most significant bit first; the palette is ignored.
    const formats::BmpColours colours{.set_bit_colour = 0x7F10FF10, .clear_bit_colour = 0x01020304};
    const formats::BmpImage one = decode_ok(
        make_bmp({.width = 9, .bits = 1, .palette = palette, .pixels = {0x80, 0x80, 0, 0}}),
        colours);
    EXPECT_EQ(pixel(one, 0, 0), (Bytes{16, 255, 16, 0x7F}));
    // Only the top bit of the first 0x80 is set, so pixels 1 to 7 are clear. Nine pixels are used
    // so that pixel 8 must come from the top bit of the second byte.
    for (int x = 1; x < 8; ++x) EXPECT_EQ(pixel(one, x, 0), (Bytes{4, 3, 2, 1})) << x;
    EXPECT_EQ(pixel(one, 8, 0), (Bytes{16, 255, 16, 0x7F}));
}

TEST(BmpDecode, OneBitRowOfFortyPixelsIsFiveDataAndThreePaddingBytes) {
    // Row 0 (stored second) is all set bits; the padding bytes of the first stored row are 0xFF
    // and must not leak into the second row.
    const Bytes file = make_bmp({.width = 40,
                                 .height = 2,
                                 .bits = 1,
                                 .pixels = {0, 0, 0, 0, 0, 0xFF, 0xFF, 0xFF,  //
                                            0xFF, 0xFF, 0xFF, 0xFF, 0xFF, 0, 0, 0}});
    // The colours 1 and 2 differ in their lowest byte, so byte 0 of a pixel is enough to tell a
    // set bit from a clear one.
    const formats::BmpImage image = decode_ok(file, {.set_bit_colour = 1, .clear_bit_colour = 2});
    for (int x = 0; x < 40; ++x) {
        EXPECT_EQ(pixel(image, x, 0)[0], 1) << x;
        EXPECT_EQ(pixel(image, x, 1)[0], 2) << x;
    }
}

TEST(BmpDecode, SixteenAndThirtyTwoBitPixelsAreDecodedAsColour) {
    // 5:5:5, 0rrrrrgg gggbbbbb: red 31, green 16, blue 1 -> 255, 132, 8.
    const std::uint16_t v = 31 << 10 | 16 << 5 | 1;
    const formats::BmpImage sixteen = decode_ok(make_bmp(
        {.width = 1, .bits = 16, .pixels = {std::uint8_t(v), std::uint8_t(v >> 8), 0, 0}}));
    EXPECT_EQ(pixel(sixteen, 0, 0), (Bytes{8, 132, 255, 0}));
    // 32 bits: blue, green, red, and a fourth byte that is not carried over.
    const formats::BmpImage thirty_two =
        decode_ok(make_bmp({.width = 2, .bits = 32, .pixels = {1, 2, 3, 4, 5, 6, 7, 8}}));
    EXPECT_EQ(thirty_two.pixels, (Bytes{1, 2, 3, 0, 5, 6, 7, 0}));
}

// The sign only selects the row order: the decoded height is reported as 2, and the rows keep the
// order in which they are stored.
TEST(BmpDecode, NegativeHeightMeansTopRowFirst) {
    const formats::BmpImage image = decode_ok(
        make_bmp({.width = 1, .height = -2, .bits = 24, .pixels = {1, 2, 3, 0, 4, 5, 6, 0}}));
    ASSERT_EQ(image.height, 2);
    EXPECT_EQ(image.pixels, (Bytes{1, 2, 3, 0, 4, 5, 6, 0}));
}

// 122 is the 14-byte file header plus the 108 bytes of this header. The pixel uses index 1, so its
// colour must be read from offset 126.
TEST(BmpDecode, ColourTableFollowsTheInformationHeader) {
    // With a 108-byte header the table starts at offset 122, not 54.
    const formats::BmpImage image = decode_ok(make_bmp({.width = 1,
                                                        .bits = 8,
                                                        .info_bytes = 108,
                                                        .palette = {0, 0, 0, 0, 9, 8, 7, 0},
                                                        .pixels = {1, 0, 0, 0}}));
    EXPECT_EQ(pixel(image, 0, 0), (Bytes{9, 8, 7, 0}));
}

// The 12-byte OS/2 1.x header: 16-bit sides, 3-byte colour table entries right after it.
Bytes make_os2_bmp(std::uint16_t width, std::uint16_t height, std::uint16_t bits,
                   const Bytes& palette, const Bytes& pixels) {
    // 26 is the 14-byte file header plus the 12-byte information header. The buffer starts as
    // zeros, so the fields not set below, such as the file size at offset 2, stay 0.
    Bytes b(26 + palette.size() + pixels.size(), 0);
    b[0] = 'B', b[1] = 'M';
    // The pixel data starts right after the colour table: with two 3-byte entries that is offset
    // 32. The field at 14 is the header's own size, which tells this form from the longer ones.
    put32(b, 10, std::uint32_t(26 + palette.size()));
    put32(b, 14, 12);
    put16(b, 18, width), put16(b, 20, height), put16(b, 22, 1), put16(b, 24, bits);
    std::copy(palette.begin(), palette.end(), b.begin() + 26);
    // The table and the pixels exactly fill the buffer sized above, so pixels must already include
    // the row padding.
    std::copy(pixels.begin(), pixels.end(), b.begin() + 26 + std::ptrdiff_t(palette.size()));
    return b;
}

TEST(BmpDecode, Os2HeaderHasUnsignedSidesAndThreeByteEntries) {
    const Bytes palette = {1, 2, 3, 4, 5, 6};  // entry 1 is (4, 5, 6)
    const formats::BmpImage image =
        decode_ok(make_os2_bmp(2, 2, 8, palette, {0, 1, 0, 0, 1, 1, 0, 0}));
    // The stored rows are indices 0, 1 and then 1, 1, each with two padding bytes. Bottom-up order
    // puts the pair 1, 1 on top.
    EXPECT_EQ(image.pixels, (Bytes{4, 5, 6, 0, 4, 5, 6, 0, 1, 2, 3, 0, 4, 5, 6, 0}));
    // Sides are unsigned here: 0xFFFF rows is too tall, never one row stored top-down.
    formats::BmpImage refused;
    // Read as signed, 0xFFFF would be -1, one top-down row, and the eight data bytes would be
    // enough to decode it. The data is far too short for 65535 rows, yet the answer must be
    // kBadSize: the size limit is tested before the length of the data.
    EXPECT_EQ(formats::decode_bmp(make_os2_bmp(2, 0xFFFF, 8, palette, Bytes(8, 1)), {}, refused),
              formats::BmpStatus::kBadSize);
    EXPECT_EQ(formats::decode_bmp(make_os2_bmp(0xFFFF, 1, 8, palette, Bytes(8, 1)), {}, refused),
              formats::BmpStatus::kBadSize);
}

TEST(BmpDecode, IndicesPastTheStoredColourTableAreBlack) {
    // Two entries stored, then the pixel data: an entry 2 read past the table would be the
    // pixel bytes 1, 2, 200; index 200 lies past the end of the file.
    Bytes file = make_bmp(
        {.width = 3, .bits = 8, .palette = {1, 2, 3, 0, 4, 5, 6, 0}, .pixels = {1, 2, 200, 0}});
    // The file is 54 + 8 + 4 = 66 bytes long, while entry 200 would sit at offset 54 + 200 * 4 =
    // 854. A short table is no reason to refuse the file; just the pixels that point past it turn
    // black.
    const formats::BmpImage image = decode_ok(file);
    EXPECT_EQ(pixel(image, 0, 0), (Bytes{4, 5, 6, 0}));
    EXPECT_EQ(pixel(image, 1, 0), (Bytes{0, 0, 0, 0}));
    EXPECT_EQ(pixel(image, 2, 0), (Bytes{0, 0, 0, 0}));
}

TEST(BmpDecode, LastRowMayLackItsPadding) {
    // Each row takes 3 pixel bytes and 1 of padding. The data needed is thus 4 + 3 = 7 bytes, not
    // 8, because nothing after the last pixel is used.
    Bytes file = make_bmp({.width = 1, .height = 2, .bits = 24, .pixels = {1, 2, 3, 0, 4, 5, 6}});
    EXPECT_EQ(decode_ok(file).pixels, (Bytes{4, 5, 6, 0, 1, 2, 3, 0}));
}

TEST(BmpDecode, RefusedFiles) {
    // A decodable 70-byte file, 54 of headers and 16 of pixel data. The cases below mostly differ
    // from it in one field or in length, so the status can be pinned on that change.
    const Bytes good = make_bmp({.width = 2, .height = 2, .bits = 24, .pixels = Bytes(16, 7)});
    // Applies the change to a fresh copy, so the cases do not affect each other.
    auto with = [&](auto change) {
        Bytes b = good;
        change(b);
        return b;
    };
    struct Case {
        const char* what;
        Bytes file;
        formats::BmpStatus status;
    };
    // The edits hit the pixel offset at 10, header size at 14, width at 18, height at 22, depth at
    // 28 and compression at 30. 16385 is a bad size while 16384 gets as far as kTruncated, so the
    // limit is inclusive. 0x10000 * 0x10000 is 2^32, which wraps to 0 in 32 bits, and INT32_MIN
    // has no positive counterpart to negate to. Dropping 3 bytes leaves 13 where 8 + 6 = 14 are
    // needed; dropping 2 would remove just the last row's padding.
    const Case cases[] = {
        {"empty", {}, formats::BmpStatus::kNotBmp},
        {"signature", with([](Bytes& b) { b[1] = 'A'; }), formats::BmpStatus::kNotBmp},
        {"header cut", Bytes(good.begin(), good.begin() + 40), formats::BmpStatus::kNotBmp},
        {"header size 66", with([](Bytes& b) { put32(b, 14, 66); }),
         formats::BmpStatus::kUnsupportedHeader},
        {"run-length 8", with([](Bytes& b) { put32(b, 30, 1); }), formats::BmpStatus::kCompressed},
        {"run-length 4", with([](Bytes& b) { put32(b, 30, 2); }), formats::BmpStatus::kCompressed},
        {"bit fields", with([](Bytes& b) { put32(b, 30, 3); }), formats::BmpStatus::kCompressed},
        {"2 bits", with([](Bytes& b) { put16(b, 28, 2); }), formats::BmpStatus::kUnsupportedDepth},
        {"0 bits", with([](Bytes& b) { put16(b, 28, 0); }), formats::BmpStatus::kUnsupportedDepth},
        {"64 bits", with([](Bytes& b) { put16(b, 28, 64); }),
         formats::BmpStatus::kUnsupportedDepth},
        {"width 0", with([](Bytes& b) { put32(b, 18, 0); }), formats::BmpStatus::kBadSize},
        {"height 0", with([](Bytes& b) { put32(b, 22, 0); }), formats::BmpStatus::kBadSize},
        {"width -2", with([](Bytes& b) { put32(b, 18, std::uint32_t(-2)); }),
         formats::BmpStatus::kBadSize},
        {"width 16385", with([](Bytes& b) { put32(b, 18, 16385); }), formats::BmpStatus::kBadSize},
        {"height -16385", with([](Bytes& b) { put32(b, 22, std::uint32_t(-16385)); }),
         formats::BmpStatus::kBadSize},
        {"height INT32_MIN", with([](Bytes& b) { put32(b, 22, 0x80000000u); }),
         formats::BmpStatus::kBadSize},
        {"width x height overflowing 32 bits",
         with([](Bytes& b) { put32(b, 18, 0x10000), put32(b, 22, 0x10000); }),
         formats::BmpStatus::kBadSize},
        {"one pixel byte short", Bytes(good.begin(), good.end() - 3),
         formats::BmpStatus::kTruncated},
        {"pixel offset past the end", with([](Bytes& b) { put32(b, 10, 0xFFFFFFF0u); }),
         formats::BmpStatus::kTruncated},
        {"16384 x 16384 with no data",
         with([](Bytes& b) { put32(b, 18, 16384), put32(b, 22, 16384); }),
         formats::BmpStatus::kTruncated},
    };
    for (const Case& c : cases) {
        formats::BmpImage image;
        // A marker that none of the case widths equals, so a decoder that writes the width before
        // it refuses is caught.
        image.width = 77;
        EXPECT_EQ(formats::decode_bmp(c.file, {}, image), c.status) << c.what;
        EXPECT_EQ(image.width, 77) << c.what << ": a refusal leaves the image untouched";
    }
}

// ---- BMP Suite corpus ----

const std::filesystem::path kSuite = std::filesystem::path(SUNRISE_TESTDATA_DIR) / "bmpsuite";

// Binary mode keeps line-end bytes as they are, and the stream buffer iterator skips no
// whitespace. A file that cannot be opened reads as empty, which the decoder answers with kNotBmp.
Bytes read_file(const std::filesystem::path& path) {
    std::ifstream in(path, std::ios::binary);
    return Bytes(std::istreambuf_iterator<char>(in), {});
}

// Decodes with the default colours and reports a failure under the file's name, then returns the
// image regardless, as decode_ok does.
formats::BmpImage decode_suite(const std::string& name) {
    const Bytes file = read_file(kSuite / name);
    formats::BmpImage image;
    EXPECT_EQ(formats::decode_bmp(file, {}, image), formats::BmpStatus::kOk) << name;
    return image;
}

// Walks the bytes of a and indexes b alongside, so b must be at least as large as a. The fourth
// bytes are compared too.
int max_byte_difference(const formats::BmpImage& a, const formats::BmpImage& b) {
    int worst = 0;
    for (std::size_t i = 0; i < a.pixels.size(); ++i)
        worst = std::max(worst, std::abs(int(a.pixels[i]) - int(b.pixels[i])));
    return worst;
}

// Pixels that share a colour in the reference share one in a colour-reduced copy, apart from a
// few dithered ones; a flipped, shifted or misindexed decode breaks that for hundreds.
int reduction_conflicts(const formats::BmpImage& reference, const formats::BmpImage& reduced) {
    // For each reference colour, how many of its pixels got each colour in the reduced copy.
    // Several reference colours may share one reduced colour without counting as a conflict, since
    // reduction merges colours.
    std::map<std::uint32_t, std::map<std::uint32_t, int>> seen;
    for (std::size_t i = 0; i < reference.pixels.size(); i += 4) {
        // Each pixel's four bytes become one map key. The keys are just tested for equality, so
        // the machine's byte order does not affect the count.
        std::uint32_t a, b;
        std::memcpy(&a, &reference.pixels[i], 4);
        std::memcpy(&b, &reduced.pixels[i], 4);
        ++seen[a][b];
    }
    int conflicts = 0;
    // The most frequent reduced colour is taken as the right one and the rest count as conflicts:
    // 10 pixels split 9 and 1 give total - most = 1.
    for (const auto& [colour, uses] : seen) {
        int total = 0, most = 0;
        for (const auto& [reduced_colour, count] : uses)
            total += count, most = std::max(most, count);
        conflicts += total - most;
    }
    return conflicts;
}

TEST(BmpSuite, GoodFilesDecodeToTheTestPattern) {
    // Must stop the test here, since the directory iterator below throws when the folder does not
    // exist.
    ASSERT_TRUE(std::filesystem::exists(kSuite)) << kSuite;
    const formats::BmpImage rgb24 = decode_suite("g/rgb24.bmp");
    const formats::BmpImage pal8 = decode_suite("g/pal8.bmp");
    ASSERT_EQ(rgb24.width, 127);
    ASSERT_EQ(rgb24.height, 64);

    // What a file is measured against: kSame and kFiveBit against rgb24, kSameAsPal8 against pal8,
    // and kReduced against rgb24 through reduction_conflicts. kOtherSize checks the width alone,
    // and kRefused accepts any status but kOk.
    enum Kind { kSame, kFiveBit, kSameAsPal8, kReduced, kOtherSize, kRefused };
    const std::map<std::string, Kind> expected = {
        {"g/rgb24.bmp", kSame},
        {"g/rgb24pal.bmp", kSame},
        {"g/rgb32.bmp", kSame},
        {"g/rgb16.bmp", kFiveBit},
        {"g/pal8.bmp", kReduced},
        {"g/pal8-0.bmp", kSameAsPal8},
        {"g/pal8os2.bmp", kSameAsPal8},
        {"g/pal8topdown.bmp", kSameAsPal8},
        {"g/pal8v4.bmp", kSameAsPal8},
        {"g/pal8v5.bmp", kSameAsPal8},
        {"g/pal8gs.bmp", kReduced},
        {"g/pal4.bmp", kReduced},
        {"g/pal4gs.bmp", kReduced},
        {"g/pal1.bmp", kReduced},
        {"g/pal1bg.bmp", kReduced},
        {"g/pal1wb.bmp", kReduced},
        {"g/pal8nonsquare.bmp", kOtherSize},
        {"g/pal8w124.bmp", kOtherSize},
        {"g/pal8w125.bmp", kOtherSize},
        {"g/pal8w126.bmp", kOtherSize},
        // Run-length and bit-field files are not supported.
        {"g/pal4rle.bmp", kRefused},
        {"g/pal8rle.bmp", kRefused},
        {"g/rgb16-565.bmp", kRefused},
        {"g/rgb16-565pal.bmp", kRefused},
        {"g/rgb16bfdef.bmp", kRefused},
        {"g/rgb32bf.bmp", kRefused},
        {"g/rgb32bfdef.bmp", kRefused},
    };
    std::set<std::string> listed;
    for (const auto& entry : std::filesystem::directory_iterator(kSuite / "g")) {
        // Built with a plain "g/" so that it matches the table's keys whatever separator the
        // platform's paths use.
        const std::string name = "g/" + entry.path().filename().string();
        ASSERT_TRUE(expected.count(name)) << name << " is not in the table";
        listed.insert(name);
        const Bytes file = read_file(entry.path());
        formats::BmpImage image;
        const formats::BmpStatus status = formats::decode_bmp(file, {}, image);
        const Kind kind = expected.at(name);
        if (kind == kRefused) {
            EXPECT_NE(status, formats::BmpStatus::kOk) << name;
            continue;
        }
        ASSERT_EQ(status, formats::BmpStatus::kOk) << name;
        if (kind == kOtherSize) {
            // In a name such as g/pal8w124.bmp the three characters from position 7 are the width,
            // here 124. The nonsquare file keeps the usual 127 and is in this group for its
            // height.
            EXPECT_EQ(image.width,
                      name == "g/pal8nonsquare.bmp" ? 127 : std::stoi(name.substr(7, 3)))
                << name;
            continue;
        }
        // These must come before the comparisons: both helpers index the two images together, and
        // a smaller one would be read past its end.
        ASSERT_EQ(image.width, 127) << name;
        ASSERT_EQ(image.height, 64) << name;
        // kOtherSize and kRefused have already left through continue, so they never reach the
        // default.
        switch (kind) {
            case kSame:
                EXPECT_EQ(image.pixels, rgb24.pixels) << name;
                break;
            case kFiveBit:  // five bits per channel, widened: within 4 of the 8-bit original
                EXPECT_LE(max_byte_difference(image, rgb24), 4) << name;
                break;
            case kSameAsPal8:
                EXPECT_EQ(image.pixels, pal8.pixels) << name;
                break;
            case kReduced:
                // 40 of the 127 * 64 = 8128 pixels may stray.
                EXPECT_LE(reduction_conflicts(rgb24, image), 40) << name;
                break;
            default:
                break;
        }
    }
    // Each listed name was found in the table, so equal counts mean that every table entry also
    // had a file in the folder.
    EXPECT_EQ(listed.size(), expected.size());
}

TEST(BmpSuite, QuestionableVariantsOfSupportedFormsDecodeAlike) {
    const formats::BmpImage rgb24 = decode_suite("g/rgb24.bmp");
    const formats::BmpImage pal8 = decode_suite("g/pal8.bmp");
    for (const char* name : {"q/pal8offs.bmp", "q/pal8os2-hs.bmp", "q/pal8os2-sz.bmp",
                             "q/pal8os2sp.bmp", "q/pal8os2v2-16.bmp", "q/pal8os2v2-40sz.bmp",
                             "q/pal8os2v2-sz.bmp", "q/pal8os2v2.bmp", "q/pal8oversizepal.bmp"})
        EXPECT_EQ(decode_suite(name).pixels, pal8.pixels) << name;
    for (const char* name : {"q/rgb24largepal.bmp", "q/rgb32fakealpha.bmp"})
        EXPECT_EQ(decode_suite(name).pixels, rgb24.pixels) << name;
    // The freshly decoded image goes first because its size drives the loop: if the decode failed
    // and left it empty, nothing is indexed.
    EXPECT_LE(max_byte_difference(decode_suite("q/rgb16faketrns.bmp"), rgb24), 4);
}

// Every file of the corpus is decoded or refused; under the sanitizers this also proves that no
// byte outside the file is read (each file is copied into a buffer of exactly its size).
TEST(BmpSuite, EveryFileIsDecodedOrRefusedSafely) {
    int files = 0;
    for (const char* folder : {"g", "q", "b"}) {
        for (const auto& entry : std::filesystem::directory_iterator(kSuite / folder)) {
            const Bytes file = read_file(entry.path());
            // Reading through input iterators grows the vector step by step and may leave spare
            // capacity, where a read past the end could go unnoticed. This block ends at the
            // file's last byte.
            const auto exact = std::make_unique<std::uint8_t[]>(file.size());
            std::copy(file.begin(), file.end(), exact.get());
            formats::BmpImage image;
            const formats::BmpStatus status =
                formats::decode_bmp(std::span(exact.get(), file.size()), {}, image);
            if (status == formats::BmpStatus::kOk) {
                // The conversion comes first so that the whole product is computed in size_t.
                EXPECT_EQ(image.pixels.size(), std::size_t(image.width) * image.height * 4)
                    << entry.path();
            }
            ++files;
        }
    }
    // Without this the test would pass on folders that hold no files at all.
    EXPECT_GT(files, 0);
}

// Any refusal will do here; which status belongs to which fault is pinned by the RefusedFiles
// cases.
TEST(BmpSuite, BadFilesThatCannotBeDecodedAreRefused) {
    for (const char* name : {"b/badbitcount.bmp", "b/badheadersize.bmp", "b/badrle.bmp",
                             "b/badrle4.bmp", "b/badwidth.bmp", "b/reallybig.bmp",
                             "b/rgb16-880.bmp", "b/rletopdown.bmp", "b/shortfile.bmp"}) {
        const Bytes file = read_file(kSuite / name);
        formats::BmpImage image;
        EXPECT_NE(formats::decode_bmp(file, {}, image), formats::BmpStatus::kOk) << name;
    }
}

}  // namespace

namespace {}  // namespace
