// Procedural textures: random colour noise, random rectangles, sine stripes, and the start-up set.
#pragma once

#include <array>
#include <cstdint>

#include "gfx/random.h"
#include "gfx/types.h"

namespace gfx {

struct RectangleParams {
    std::uint16_t count = 0;  // 0 stands for 65536
    std::uint8_t width_low = 0, width_high = 0;
    std::uint8_t height_low = 0, height_high = 0;
};

struct StripeChannel {
    std::uint16_t phase = 0;
    std::uint8_t shift = 0;
    std::uint8_t amplitude = 0;
};

struct StripeParams {
    StripeChannel red, green, blue;
};

// Sets the pixels of columns (x + 1 .. x + width) mod 256 and rows (y + 1 .. y + height) mod 256
// (a width or height of 0 is 256) to colour, all four bytes.
void fill_wrapped_rect(Texture& texture, std::uint8_t x, std::uint8_t y, std::uint8_t width,
                       std::uint8_t height, std::uint32_t colour);

// Every pixel in memory order gets random_colour, then blur_texture in place, `passes` times.
Texture& generate_noise_texture(Texture& texture, std::uint8_t passes, const ColourRanges& ranges,
                                RandomState& random);

// Over what the texture holds: per rectangle, height, width, position (one word: x its low byte,
// y its high byte) and colour are drawn in that order, then the rectangle is filled; then the
// blur, `passes` times.
Texture& generate_rectangles_texture(Texture& texture, std::uint8_t passes,
                                     const RectangleParams& rectangles, const ColourRanges& ranges,
                                     RandomState& random);

// Adds vertical sine stripes: in column c, a channel with phase P, shift k and amplitude A gains
// floor(v x A / 256), v = sine_table_8[((256 - c) x 2^k + P) mod 256] + 128, saturating at 255.
// Needs gfx::init_trig_tables.
Texture& add_sine_stripes(Texture& texture, const StripeParams& stripes);

// The nine generated textures of the show, made in their fixed order (17 generator calls with
// one brightening and two clears between them) from `random`, which must not be drawn from in
// between. Every texture is overwritten.
void generate_startup_textures(const std::array<Texture*, 9>& gen_texture, RandomState& random);

}  // namespace gfx
