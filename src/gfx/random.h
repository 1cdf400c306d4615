// The program's one pseudo-random sequence and the ranged draws made from it, inline: the
// noise textures make millions of draws, each waiting for the one before.
#pragma once

#include <cstdint>

namespace gfx {

// Never reseeded: every texture made from it depends on the exact number and order of draws.
struct RandomState {
    std::uint16_t value = 0x1111;
};

// Bounds of each channel's draw: low inclusive, high exclusive (low = high gives low).
struct ColourRanges {
    std::uint8_t red_low = 0, red_high = 0;
    std::uint8_t green_low = 0, green_high = 0;
    std::uint8_t blue_low = 0, blue_high = 0;
};

// state = (state + 0x3646) rotated right by 6 within 16 bits; returns the new state. Every draw
// below calls it exactly once and uses the new value r.
inline std::uint16_t next_random(RandomState& random) {
    const std::uint16_t sum = std::uint16_t(random.value + 0x3646);
    random.value = std::uint16_t(sum >> 6 | sum << 10);
    return random.value;
}
// low + floor(((high - low) mod 65536) x r / 65536), modulo 65536.
inline std::uint16_t random_word_in_range(RandomState& random, std::uint16_t low,
                                          std::uint16_t high) {
    const std::uint32_t span = std::uint16_t(high - low);
    return std::uint16_t(low + (span * next_random(random) >> 16));
}
// low + floor(((high - low) mod 256) x r / 65536), modulo 256.
inline std::uint8_t random_byte_in_range(RandomState& random, std::uint8_t low, std::uint8_t high) {
    const std::uint32_t span = std::uint8_t(high - low);
    return std::uint8_t(low + (span * next_random(random) >> 16));
}
// Red, then green, then blue (three draws); fourth byte 0.
inline std::uint32_t random_colour(RandomState& random, const ColourRanges& ranges) {
    const std::uint32_t red = random_byte_in_range(random, ranges.red_low, ranges.red_high);
    const std::uint32_t green = random_byte_in_range(random, ranges.green_low, ranges.green_high);
    const std::uint32_t blue = random_byte_in_range(random, ranges.blue_low, ranges.blue_high);
    return red << 16 | green << 8 | blue;
}

}  // namespace gfx
