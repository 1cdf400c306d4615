// Procedural texture generators and the table of the start-up calls.
#include "gfx/texture_gen.h"

#include <cstring>

#include "gfx/sine_tables.h"
#include "gfx/texture_blur.h"
#include "gfx/tiles.h"

namespace gfx {
namespace {

void put(Texture& texture, int x, int y, std::uint32_t colour) {
    std::memcpy(texture.at(x, y), &colour, 4);
}

enum class Call { kNoise, kRectangles, kStripes, kWhiteSquare };

struct GeneratorCall {
    Call call;
    int texture;
    ColourRanges ranges;
    RectangleParams rectangles;
    std::uint8_t passes;
};

// The start-up calls in their order. Colour ranges are red, green, blue (low, high); rectangles
// are count; width low, high; height low, high.
constexpr std::array<GeneratorCall, 17> kStartupTextureCalls = {{
    {Call::kNoise, 0, {10, 250, 10, 250, 50, 100}, {}, 1},
    {Call::kRectangles, 0, {100, 255, 200, 210, 110, 255}, {200, 5, 20, 5, 20}, 10},
    {Call::kNoise, 1, {0, 5, 0, 5, 50, 105}, {}, 3},
    {Call::kRectangles, 1, {200, 255, 200, 255, 200, 255}, {350, 5, 10, 5, 10}, 35},
    {Call::kStripes, 2, {}, {}, 0},
    {Call::kStripes, 7, {}, {}, 0},
    {Call::kNoise, 3, {10, 200, 10, 50, 50, 200}, {}, 1},
    {Call::kRectangles, 3, {150, 225, 100, 210, 50, 225}, {200, 5, 15, 5, 15}, 5},
    {Call::kNoise, 4, {80, 100, 10, 50, 10, 50}, {}, 1},
    {Call::kRectangles, 4, {100, 240, 100, 240, 100, 240}, {200, 10, 20, 10, 20}, 18},
    {Call::kNoise, 5, {10, 50, 10, 50, 100, 250}, {}, 1},
    {Call::kRectangles, 5, {200, 255, 180, 255, 180, 255}, {150, 1, 5, 10, 25}, 6},
    {Call::kNoise, 6, {10, 50, 10, 50, 10, 100}, {}, 1},
    {Call::kRectangles, 6, {100, 255, 100, 210, 50, 255}, {200, 5, 15, 5, 15}, 4},
    {Call::kNoise, 8, {30, 40, 70, 80, 30, 40}, {}, 1},
    {Call::kRectangles, 8, {40, 100, 130, 150, 30, 100}, {100, 5, 20, 5, 20}, 1},
    {Call::kWhiteSquare, 8, {}, {}, 6},
}};

// Phase 0, shift 3 (repeats every 32 columns), amplitude 63 in every channel: a grey pattern.
constexpr StripeChannel kGreyStripe{0, 3, 63};

}  // namespace

void fill_wrapped_rect(Texture& texture, std::uint8_t x, std::uint8_t y, std::uint8_t width,
                       std::uint8_t height, std::uint32_t colour) {
    const int w = width ? width : 256, h = height ? height : 256;
    for (int j = 1; j <= h; ++j)
        for (int i = 1; i <= w; ++i) put(texture, (x + i) & 255, (y + j) & 255, colour);
}

Texture& generate_noise_texture(Texture& texture, std::uint8_t passes, const ColourRanges& ranges,
                                RandomState& random) {
    // The state in a local: the texture's bytes may alias anything, so a state reached through
    // the reference would go back to memory between the draws.
    RandomState state = random;
    for (std::size_t i = 0; i < Texture::kPixels; ++i) {
        const std::uint32_t colour = random_colour(state, ranges);
        std::memcpy(texture.bytes.data() + i * 4, &colour, 4);
    }
    random = state;
    gfx::blur_texture(texture, texture, passes);
    return texture;
}

Texture& generate_rectangles_texture(Texture& texture, std::uint8_t passes,
                                     const RectangleParams& rectangles, const ColourRanges& ranges,
                                     RandomState& random) {
    const std::uint32_t count = rectangles.count ? rectangles.count : 65536;
    for (std::uint32_t n = 0; n < count; ++n) {
        const std::uint8_t height =
            random_byte_in_range(random, rectangles.height_low, rectangles.height_high);
        const std::uint8_t width =
            random_byte_in_range(random, rectangles.width_low, rectangles.width_high);
        const std::uint16_t position = random_word_in_range(random, 0, 0xFFFF);
        const std::uint32_t colour = random_colour(random, ranges);
        fill_wrapped_rect(texture, std::uint8_t(position), std::uint8_t(position >> 8), width,
                          height, colour);
    }
    gfx::blur_texture(texture, texture, passes);
    return texture;
}

Texture& add_sine_stripes(Texture& texture, const StripeParams& stripes) {
    // Every row gets the same amounts: one row of them, then added everywhere.
    std::array<std::array<std::uint8_t, 3>, 256> amount{};
    const StripeChannel* channels[3] = {&stripes.blue, &stripes.green, &stripes.red};
    for (int c = 0; c < 256; ++c)
        for (int ch = 0; ch < 3; ++ch) {
            const StripeChannel& s = *channels[ch];
            // (256 - c) x 2^k only matters modulo 256, so shifts of 8 and more add nothing.
            const unsigned term = s.shift < 8 ? unsigned(256 - c) << s.shift : 0;
            const unsigned index = (term + s.phase) & 255;
            const unsigned v = unsigned(gfx::sine_table_8[index] + 128);
            amount[c][ch] = std::uint8_t(v * s.amplitude / 256);
        }
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 256; ++x) {
            std::uint8_t* p = texture.at(x, y);
            for (int ch = 0; ch < 3; ++ch) {
                const unsigned v = unsigned(p[ch]) + amount[x][ch];
                p[ch] = std::uint8_t(v > 255 ? 255 : v);
            }
        }
    return texture;
}

void generate_startup_textures(const std::array<Texture*, 9>& gen_texture, RandomState& random) {
    for (std::size_t n = 0; n < kStartupTextureCalls.size(); ++n) {
        const GeneratorCall& call = kStartupTextureCalls[n];
        Texture& texture = *gen_texture[call.texture];
        switch (call.call) {
            case Call::kNoise:
                generate_noise_texture(texture, call.passes, call.ranges, random);
                break;
            case Call::kRectangles:
                generate_rectangles_texture(texture, call.passes, call.rectangles, call.ranges,
                                            random);
                // The bright rectangles of texture 1 are lifted further before the stripes.
                if (call.texture == 1)
                    add_colour_run(texture.bytes.data(), Texture::kPixels, 0x00808080);
                break;
            case Call::kStripes:
                texture.bytes.fill(0);
                add_sine_stripes(texture, {kGreyStripe, kGreyStripe, kGreyStripe});
                break;
            case Call::kWhiteSquare:
                // Pixels 121..136 in both directions, then a softer blur than the others.
                fill_wrapped_rect(texture, 120, 120, 16, 16, 0x00FFFFFF);
                gfx::blur_texture(texture, texture, call.passes);
                break;
        }
    }
}

}  // namespace gfx
