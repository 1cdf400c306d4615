// The 16-bit add-and-rotate sequence and its ranged draws (a multiply and a shift, no division).
#include "gfx/random.h"

namespace gfx {

// Adding a constant and rotating are both reversible, so no two states share a successor. From
// 0x1111 the sum is 0x4757 and the new state 0x5D1D.
std::uint16_t next_random(RandomState& random) {
    const std::uint16_t sum = std::uint16_t(random.value + 0x3646);
    random.value = std::uint16_t(sum >> 6 | sum << 10);
    return random.value;
}

std::uint16_t random_word_in_range(RandomState& random, std::uint16_t low, std::uint16_t high) {
    const std::uint32_t span = std::uint16_t(high - low);
    return std::uint16_t(low + (span * next_random(random) >> 16));
}

std::uint8_t random_byte_in_range(RandomState& random, std::uint8_t low, std::uint8_t high) {
    // The cast wraps: low 250 and high 4 give a span of 10, so results run from 250 to 255, then 0
    // to 3.
    const std::uint32_t span = std::uint8_t(high - low);
    return std::uint8_t(low + (span * next_random(random) >> 16));
}

std::uint32_t random_colour(RandomState& random, const ColourRanges& ranges) {
    // Separate statements fix the order of the draws; a single expression would leave it
    // unspecified.
    const std::uint32_t red = random_byte_in_range(random, ranges.red_low, ranges.red_high);
    const std::uint32_t green = random_byte_in_range(random, ranges.green_low, ranges.green_high);
    const std::uint32_t blue = random_byte_in_range(random, ranges.blue_low, ranges.blue_high);
    return red << 16 | green << 8 | blue;
}

}  // namespace gfx
