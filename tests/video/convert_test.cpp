// Pixel converters, the converter table and the palettes: exact values, and fast loops equal to the
// plain ones.
#include "video/convert.h"

#include <gtest/gtest.h>

#include <cstring>
#include <random>
#include <string>
#include <vector>

#include "video/video.h"

namespace {

using video::PixelConverter;

struct Packed {
    std::uint8_t r, g, b;
    std::uint16_t at16, at15;
    std::uint8_t at8;
};

// Reductions truncate: the low bits vanish, nothing rounds.
const Packed kPackedValues[] = {
    {0x12, 0x34, 0x56, 0x11AA, 0x08CA, 0x02},
    {0xC8, 0x64, 0xFF, 0xCB3F, 0x659F, 0xCF},
    {0xFF, 0xFF, 0xFF, 0xFFFF, 0x7FFF, 0xFF},
    {0x07, 0x03, 0x07, 0x0000, 0x0000, 0x00},  // below 8 vanishes (green: below 4 at 16 bits)
    {0x00, 0x07, 0x00, 0x0020, 0x0000, 0x00},
    {0x08, 0x08, 0x08, 0x0841, 0x0421, 0x00},
};

struct Converters {
    const char* name;
    PixelConverter c24, c16, c15, c8, copy;
};
const Converters kSets[] = {
    {"fast", video::convert_32_to_24, video::convert_32_to_16, video::convert_32_to_15,
     video::convert_32_to_8, video::copy_pixels},
    {"reference", video::reference::convert_32_to_24, video::reference::convert_32_to_16,
     video::reference::convert_32_to_15, video::reference::convert_32_to_8,
     video::reference::copy_pixels},
};

TEST(PixelConverters, PackEveryFormatExactly) {
    for (const Converters& set : kSets) {
        for (const Packed& p : kPackedValues) {
            SCOPED_TRACE(std::string(set.name) + " rgb " + std::to_string(p.r) + "," +
                         std::to_string(p.g) + "," + std::to_string(p.b));
            const std::uint8_t src[4] = {p.b, p.g, p.r, 0x5A};
            std::uint8_t out[4] = {0xEE, 0xEE, 0xEE, 0xEE};
            set.c16(src, out, 1, 2);
            EXPECT_EQ(out[0] | out[1] << 8, p.at16);
            EXPECT_EQ(out[2], 0xEE);
            set.c15(src, out, 1, 2);
            EXPECT_EQ(out[0] | out[1] << 8, p.at15);
            std::memset(out, 0xEE, sizeof out);
            set.c8(src, out, 1, 1);
            EXPECT_EQ(out[0], p.at8);
            EXPECT_EQ(out[1], 0xEE);
            std::uint8_t wide[5] = {0xEE, 0xEE, 0xEE, 0xEE, 0xEE};
            set.c24(src, wide, 1, 3);  // the fourth byte is dropped
            EXPECT_EQ(std::vector<std::uint8_t>(wide, wide + 4),
                      (std::vector<std::uint8_t>{p.b, p.g, p.r, 0xEE}));
            set.copy(src, wide, 1, 4);  // and copied at 32 bits
            EXPECT_EQ(std::vector<std::uint8_t>(wide, wide + 5),
                      (std::vector<std::uint8_t>{p.b, p.g, p.r, 0x5A, 0xEE}));
        }
    }
}

TEST(PixelConverters, EveryVersionEqualsTheReferenceOnRandomFrames) {
    // The chosen converters and each version this processor runs, against the plain loops.
    struct Path {
        std::string name;
        Converters set;
    };
    std::vector<Path> paths = {{"chosen", kSets[0]}};
    for (base::simd::Level level : base::simd::runnable_levels())
        paths.push_back(
            {base::simd::level_name(level),
             {"", video::detail::kConvert32To24.at(level), video::detail::kConvert32To16.at(level),
              video::detail::kConvert32To15.at(level), video::detail::kConvert32To8.at(level),
              video::copy_pixels}});
    std::mt19937 rng(1234);
    std::uniform_int_distribution<int> byte(0, 255);
    // The wide loops take 8 (24 bits, while 11 remain), 16 (15 and 16 bits) or 32 (8 bits)
    // pixels a step: every count up to 96 leaves each remainder after one or more steps, and a
    // frame with one pixel short shows a loop that steps while too few pixels remain.
    std::vector<std::uint32_t> counts;
    for (std::uint32_t n = 1; n <= 96; ++n) counts.push_back(n);
    for (std::uint32_t n : {1001u, 63999u, 64000u}) counts.push_back(n);
    for (std::uint32_t count : counts) {
        std::vector<std::uint8_t> src(count * 4);
        for (auto& b : src) b = std::uint8_t(byte(rng));
        for (const Path& path : paths) {
            const Converters& fast_set = path.set;
            for (const std::uint32_t bpp : {4u, 3u, 2u, 1u}) {
                for (int kind = 0; kind < (bpp == 2 ? 2 : 1); ++kind) {
                    PixelConverter fast = nullptr, plain = nullptr;
                    if (bpp == 4) fast = fast_set.copy, plain = kSets[1].copy;
                    if (bpp == 3) fast = fast_set.c24, plain = kSets[1].c24;
                    if (bpp == 2)
                        fast = kind ? fast_set.c15 : fast_set.c16,
                        plain = kind ? kSets[1].c15 : kSets[1].c16;
                    if (bpp == 1) fast = fast_set.c8, plain = kSets[1].c8;
                    std::vector<std::uint8_t> a(count * bpp + 8, 0x77), b = a;
                    fast(src.data(), a.data(), count, bpp);
                    plain(src.data(), b.data(), count, bpp);
                    ASSERT_EQ(a, b)
                        << path.name << " count " << count << " bytes per pixel " << bpp;
                }
            }
        }
    }
}

// The exact values once more, through the fast loops: a whole frame (and an odd run) of them in
// turn, so that every value passes through every lane of a wide step and through the tail.
TEST(PixelConverters, FastLoopsPackEveryFormatExactly) {
    const std::size_t kinds = std::size(kPackedValues);
    for (std::uint32_t count : {64000u, 1001u}) {
        std::vector<std::uint8_t> src(count * 4);
        for (std::size_t i = 0; i < count; ++i) {
            const Packed& p = kPackedValues[i % kinds];
            src[i * 4] = p.b, src[i * 4 + 1] = p.g, src[i * 4 + 2] = p.r, src[i * 4 + 3] = 0x5A;
        }
        std::vector<std::uint8_t> at24(count * 3), at16(count * 2), at15(count * 2), at8(count);
        video::convert_32_to_24(src.data(), at24.data(), count, 3);
        video::convert_32_to_16(src.data(), at16.data(), count, 2);
        video::convert_32_to_15(src.data(), at15.data(), count, 2);
        video::convert_32_to_8(src.data(), at8.data(), count, 1);
        int wrong = 0;
        for (std::size_t i = 0; i < count; ++i) {
            const Packed& p = kPackedValues[i % kinds];
            wrong += at24[i * 3] != p.b || at24[i * 3 + 1] != p.g || at24[i * 3 + 2] != p.r;
            wrong += (at16[i * 2] | at16[i * 2 + 1] << 8) != p.at16;
            wrong += (at15[i * 2] | at15[i * 2 + 1] << 8) != p.at15;
            wrong += at8[i] != p.at8;
        }
        EXPECT_EQ(wrong, 0) << "count " << count;
    }
}

TEST(PixelConverters, SelectByDepthPosition) {
    struct Case {
        int display;
        PixelConverter expected;
    };
    const Case cases[] = {{32, video::copy_pixels},      {24, video::convert_32_to_24},
                          {16, video::convert_32_to_16}, {15, video::convert_32_to_15},
                          {8, video::convert_32_to_8},   {4, video::convert_32_to_8}};
    for (const Case& c : cases)
        EXPECT_EQ(video::select_converter(32, c.display), c.expected) << c.display;
    EXPECT_EQ(video::select_converter(16, 16), video::copy_pixels);
}

TEST(Palettes, Rgb332AndGreyEntries) {
    video::Palette rgb{}, grey{};
    video::build_rgb332_palette(rgb);
    video::build_gray_palette(grey);
    struct Entry {
        int index;
        std::uint8_t rgb[3], grey;
    };
    // Grey entries 4, 128 and 200 are where i / 4 and a scaled i * 63 / 255 part.
    const Entry entries[] = {{0, {0, 0, 0}, 0},      {4, {0, 0, 32}, 1},
                             {37, {8, 0, 40}, 9},    {128, {32, 0, 0}, 32},
                             {200, {48, 16, 0}, 50}, {255, {56, 48, 56}, 63}};
    for (const Entry& e : entries) {
        SCOPED_TRACE(e.index);
        for (int k = 0; k < 3; ++k) {
            EXPECT_EQ(rgb[e.index * 3 + k], e.rgb[k]);
            EXPECT_EQ(grey[e.index * 3 + k], e.grey);
        }
    }
}

}  // namespace
