// Four-neighbour averages of whole pixels, shared by the texture and the screen blurs (their
// vector forms: gfx/simd/blur_lanes_sse2.h, gfx/simd/blur_lanes_avx2.h).
#pragma once

#include <cstdint>

namespace gfx::blur_lanes {

// All four channels of a pixel at once: bytes 0 and 2 in one pair of 16-bit lanes, 1 and 3 in
// the other, so sums of four bytes (at most 1020) never carry into the next channel.
constexpr std::uint32_t kEven = 0x00FF00FF;

inline std::uint32_t average4(std::uint32_t a, std::uint32_t b, std::uint32_t c, std::uint32_t d) {
    std::uint32_t lo = (a & kEven) + (b & kEven) + (c & kEven) + (d & kEven);
    std::uint32_t hi =
        ((a >> 8) & kEven) + ((b >> 8) & kEven) + ((c >> 8) & kEven) + ((d >> 8) & kEven);
    return ((lo >> 2) & kEven) | (((hi >> 2) & kEven) << 8);
}

inline std::uint32_t average2(std::uint32_t a, std::uint32_t b) {
    std::uint32_t lo = (a & kEven) + (b & kEven);
    std::uint32_t hi = ((a >> 8) & kEven) + ((b >> 8) & kEven);
    return ((lo >> 1) & kEven) | (((hi >> 1) & kEven) << 8);
}

// Screen blurs write blue, green and red and keep whatever fourth byte the destination had.
constexpr std::uint32_t kColour = 0x00FFFFFF;
inline std::uint32_t merge_colour(std::uint32_t colour, std::uint32_t old) {
    return (colour & kColour) | (old & ~kColour);
}

// ---- The in-place chain, several pixels a step ----
// In place, y_x = (a_x + y_(x-1)) >> 2 per channel, where a_x is the sum of the three neighbours
// that do not wait for the chain (above, right, below). Because floor((m + floor(n / 4)) / 4) =
// floor((4 m + n) / 16) for whole numbers, the same values follow exactly from
//     y_x = (4 a_x + a_(x-1) + y_(x-2)) >> 4
//     y_x = (64 a_x + 16 a_(x-1) + 4 a_(x-2) + a_(x-3) + y_(x-4)) >> 8
// so that two or four pixels advance at once. With a_x <= 765 every sum stays below 65536.
// A chain that starts from a known left neighbour L is given the history a_(-1) = 4 L, with every
// earlier a and y 0, and y_(-1) = L: the formulas then give y_0 = (a_0 + L) >> 2 and go on.
//
// The partial sums of a row lie in 16-bit lanes, four per pixel, with room for five pixels of
// history in front (partial[-20] onwards).
inline constexpr int kHistory = 5;

// Sets the history of a chain that starts from the known left neighbour `left`.
inline void start_chain(std::uint16_t* partial, std::uint32_t left) {
    for (int i = -kHistory * 4; i < 0; ++i) partial[i] = 0;
    for (int c = 0; c < 4; ++c) partial[-4 + c] = std::uint16_t(4 * ((left >> (8 * c)) & 0xFF));
}
// Carries the last pixels of a row of `count` into the history of the next row's chain.
inline void continue_chain(std::uint16_t* partial, int count) {
    for (int i = -kHistory * 4; i < 0; ++i) partial[i] = partial[count * 4 + i];
}

}  // namespace gfx::blur_lanes
