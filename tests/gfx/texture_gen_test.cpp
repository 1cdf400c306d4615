// The random sequence, its ranged draws, the rectangle filler, the stripes, and golden digests of
// the nine start-up textures.
#include "gfx/texture_gen.h"

#include <gtest/gtest.h>
#include <openssl/evp.h>

#include <cstring>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include "buffers.h"
#include "gfx/random.h"
#include "gfx/sine_tables.h"
#include "gfx/texture_blur.h"

namespace {

std::uint32_t pixel(const gfx::Texture& t, int x, int y) {
    std::uint32_t v;
    std::memcpy(&v, t.at(x, y), 4);
    return v;
}

TEST(Random, FirstStatesFromTheInitialValue) {
    gfx::RandomState random;
    EXPECT_EQ(random.value, 0x1111);
    EXPECT_EQ(gfx::next_random(random), 0x5D1D);
    EXPECT_EQ(gfx::next_random(random), 0x8E4D);
    EXPECT_EQ(gfx::next_random(random), 0x4F12);
    EXPECT_EQ(random.value, 0x4F12);
}

TEST(Random, FirstNoisePixelBeforeTheBlur) {
    gfx::RandomState random;
    const std::uint32_t colour = gfx::random_colour(random, {10, 250, 10, 250, 50, 100});
    EXPECT_EQ(colour, (97u << 16) | (143u << 8) | 65u);  // red 97, green 143, blue 65
    EXPECT_EQ(random.value, 0x4F12);                     // three draws
}

TEST(Random, RangedDrawsOverEveryState) {
    // Walk all 65536 states: each state seen as the result of one draw.
    struct Case {
        std::uint8_t low, high, min, max;
    };
    for (const Case c : {Case{0, 5, 0, 4}, Case{200, 255, 200, 254}, Case{7, 7, 7, 7},
                         Case{250, 5, 250, 4}}) {  // a wrapping range: 250..255, 0..4
        int lowest = 999, highest = -1;
        for (std::uint32_t s = 0; s < 65536; ++s) {
            gfx::RandomState random{std::uint16_t(s)};
            const std::uint16_t before = random.value;
            const int v = gfx::random_byte_in_range(random, c.low, c.high);
            ASSERT_NE(random.value, before) << "a draw advances the state";
            const int unwrapped = v < c.low ? v + 256 : v;
            lowest = std::min(lowest, unwrapped), highest = std::max(highest, unwrapped);
        }
        EXPECT_EQ(lowest, c.min) << int(c.low) << ".." << int(c.high);
        EXPECT_EQ(highest, c.max < c.low ? c.max + 256 : c.max)
            << int(c.low) << ".." << int(c.high);
    }
    for (std::uint32_t s = 0; s < 65536; ++s) {
        gfx::RandomState random{std::uint16_t(s)};
        const std::uint16_t word = gfx::random_word_in_range(random, 0, 0xFFFF);
        ASSERT_EQ(word, random.value == 0 ? 0 : random.value - 1) << s;
    }
}

TEST(FillWrappedRect, StartsOneRightAndOneBelowAndWraps) {
    auto t = std::make_unique<gfx::Texture>();
    gfx::fill_wrapped_rect(*t, 250, 0, 10, 1, 0x01020304);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            const bool in = y == 1 && (x >= 251 || x <= 4);
            ASSERT_EQ(pixel(*t, x, y), in ? 0x01020304u : 0u) << x << "," << y;
        }
    // Width and height 0 are 256: the whole texture.
    gfx::fill_wrapped_rect(*t, 9, 9, 0, 0, 0xFF);
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) ASSERT_EQ(pixel(*t, x, y), 0xFFu);
}

TEST(Rectangles, DrawOrderHeightWidthPositionColour) {
    // One rectangle against the same draws made by hand in the stated order, then one blur.
    gfx::RandomState random, replay;
    auto t = std::make_unique<gfx::Texture>();
    gfx::generate_rectangles_texture(
        *t, 1, {.count = 1, .width_low = 3, .width_high = 9, .height_low = 2, .height_high = 6},
        {10, 20, 30, 40, 50, 60}, random);
    auto expected = std::make_unique<gfx::Texture>();
    const std::uint8_t h = gfx::random_byte_in_range(replay, 2, 6);
    const std::uint8_t w = gfx::random_byte_in_range(replay, 3, 9);
    const std::uint16_t pos = gfx::random_word_in_range(replay, 0, 0xFFFF);
    const std::uint32_t colour = gfx::random_colour(replay, {10, 20, 30, 40, 50, 60});
    gfx::fill_wrapped_rect(*expected, std::uint8_t(pos), std::uint8_t(pos >> 8), w, h, colour);
    gfx::blur_texture(*expected, *expected, 1);
    EXPECT_EQ(random.value, replay.value);
    EXPECT_EQ(t->bytes, expected->bytes);
}

class Stripes : public ::testing::Test {
  protected:
    void SetUp() override { gfx::init_trig_tables(); }
};

TEST_F(Stripes, GreyPatternEveryThirtyTwoColumns) {
    auto t = std::make_unique<gfx::Texture>();
    const gfx::StripeChannel grey{0, 3, 63};
    gfx::add_sine_stripes(*t, {grey, grey, grey});
    for (int x = 0; x < 256; ++x) {
        const int v = gfx::sine_table_8[(-8 * x) & 255] + 128;
        const std::uint8_t want = std::uint8_t(v * 63 / 256);
        ASSERT_LE(want, 62);
        for (int y : {0, 77, 255})
            for (int c = 0; c < 3; ++c) ASSERT_EQ(t->at(x, y)[c], want) << x;
        EXPECT_EQ(t->at(x, 0)[3], 0);
        EXPECT_EQ(t->at(x, 0)[0], t->at((x + 32) % 256, 0)[0]);
    }
    EXPECT_EQ(t->at(0, 0)[0], 31);  // v = 128 at column 0
}

TEST_F(Stripes, ChannelsPhasesAndSaturation) {
    auto t = std::make_unique<gfx::Texture>();
    // Amplitude 0 leaves everything; amplitude 255 on white stays white.
    for (std::size_t i = 0; i < t->bytes.size(); ++i) t->bytes[i] = std::uint8_t(i * 7);
    const std::vector<std::uint8_t> before(t->bytes.begin(), t->bytes.end());
    gfx::add_sine_stripes(*t, {{0, 3, 0}, {9, 1, 0}, {100, 200, 0}});
    EXPECT_TRUE(std::equal(before.begin(), before.end(), t->bytes.begin()));
    t->bytes.fill(255);
    gfx::add_sine_stripes(*t, {{0, 3, 255}, {9, 1, 255}, {100, 200, 255}});
    for (auto b : t->bytes) ASSERT_EQ(b, 255);
    // Each channel has its own phase, shift and amplitude; a shift of 8 or more leaves the phase.
    t->bytes.fill(0);
    gfx::add_sine_stripes(*t, {.red = {64, 9, 200}, .green = {0, 0, 100}, .blue = {0, 1, 255}});
    for (int x = 0; x < 256; ++x) {
        EXPECT_EQ(t->at(x, 3)[2], (gfx::sine_table_8[64] + 128) * 200 / 256) << x;
        EXPECT_EQ(t->at(x, 3)[1], (gfx::sine_table_8[(256 - x) & 255] + 128) * 100 / 256) << x;
        EXPECT_EQ(t->at(x, 3)[0], (gfx::sine_table_8[(512 - 2 * x) & 255] + 128) * 255 / 256) << x;
    }
}

std::string sha256(const gfx::Texture& t) {
    unsigned char digest[EVP_MAX_MD_SIZE];
    unsigned int length = 0;
    EVP_Digest(t.bytes.data(), t.bytes.size(), digest, &length, EVP_sha256(), nullptr);
    static const char* hex = "0123456789abcdef";
    std::string s;
    for (unsigned i = 0; i < length; ++i) s += hex[digest[i] >> 4], s += hex[digest[i] & 15];
    return s;
}

// Golden digests of the nine start-up textures. They pin the whole chain: the random sequence,
// the order and number of draws, the fills, the stripes and the blur. If a deliberate change
// alters the pictures, run
//   build/tests/sunrise_tests --gtest_filter='GeneratedTextures.*'
// look at the textures, and copy the digests the failure prints into this table.
TEST(GeneratedTextures, GoldenDigests) {
    gfx::init_trig_tables();
    testing_support::StartupTextures set(0xA5);  // whatever they held before must not matter
    const auto& textures = set.textures;
    gfx::RandomState random;
    gfx::generate_startup_textures(textures, random);
    // Seven noise textures of three draws per pixel and 1400 rectangles of six draws each; the
    // stripes, the brightening and the white square draw nothing.
    gfx::RandomState counted;
    for (int n = 0; n < 7 * 65536 * 3 + 1400 * 6; ++n) gfx::next_random(counted);
    EXPECT_EQ(random.value, counted.value) << "the calls made another number of draws";
    const char* golden[9] = {
        "775a464140519da9ba8746015161f3b21854dade21fd81f8f1cdf5eab092e371",
        "45e6925789d3e2f4015d0a531863e6941742e7a22fe1cadddc2c1ac4f102dfff",
        "020b7d3b1af90329ebc79a9502fbeac818507f6c299295b05d2d4f9e425b7bf5",
        "7688d1c50c7cfda781cc38b177c343b5e7117db159e470deb2d5963b16fa3abb",
        "227b60619e6f63c1ce4e8820e3fcedf2283146ca747718bffd465239f6eb314c",
        "86c23e411bcf3859c8f7c06ccc7c05d39a1aa65d9a3e9bbb755967188e46cb86",
        "0cae5a304d84e4b38daed911f5eb2bae421a49e5e8a0d76255b230aeba2b52be",
        "020b7d3b1af90329ebc79a9502fbeac818507f6c299295b05d2d4f9e425b7bf5",
        "df59439b9a845e95f9f67f122b5cc4de257ae2d0bed5d090d1c5b279b525f28d",
    };
    std::string printed;
    for (int i = 0; i < 9; ++i) {
        const std::string digest = sha256(*textures[i]);
        printed += "        \"" + digest + "\",\n";
        EXPECT_EQ(digest, golden[i]) << "gen_texture[" << i << "]";
    }
    if (::testing::Test::HasFailure()) std::cout << "digests:\n" << printed;
    // Textures 2 and 7 are the same stripes.
    EXPECT_EQ(textures[2]->bytes, textures[7]->bytes);
}

}  // namespace
