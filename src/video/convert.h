// Pixel converters from the true-colour work buffer to the display's pixel formats, and the rule
// that picks one.
#pragma once

#include <cstdint>

#include "base/simd.h"

namespace video {

// Reads `pixel_count` 4-byte work pixels (blue, green, red, fourth byte) from `source` and writes
// each packed for the display, in order; `bytes_per_pixel` is read only by copy_pixels.
using PixelConverter = void (*)(const std::uint8_t* source, std::uint8_t* destination,
                                std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);

// Equal depths: pixel_count x bytes_per_pixel bytes moved unchanged.
void copy_pixels(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixel_count,
                 std::uint32_t bytes_per_pixel);
// Blue, green, red; the fourth byte dropped.
void convert_32_to_24(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);
// 5:6:5, red in the top bits; low bits truncated.
void convert_32_to_16(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);
// 5:5:5 with bit 15 clear.
void convert_32_to_15(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);
// One byte: red in bits 7-5, green in bits 4-3, blue in bits 2-0.
void convert_32_to_8(const std::uint8_t* source, std::uint8_t* destination,
                     std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);

// Plain one-pixel-at-a-time forms of the same converters: the meaning the fast ones must match.
namespace reference {
void copy_pixels(const std::uint8_t* source, std::uint8_t* destination, std::uint32_t pixel_count,
                 std::uint32_t bytes_per_pixel);
void convert_32_to_24(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);
void convert_32_to_16(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);
void convert_32_to_15(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);
void convert_32_to_8(const std::uint8_t* source, std::uint8_t* destination,
                     std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);
}  // namespace reference

// Every version of the converters that have more than the plain loop: AVX2 where the build has it,
// run where the processor has it. Exposed so that each can be checked against the reference.
namespace detail {
extern const base::simd::Versions<PixelConverter> kConvert32To24;
extern const base::simd::Versions<PixelConverter> kConvert32To16;
extern const base::simd::Versions<PixelConverter> kConvert32To15;
extern const base::simd::Versions<PixelConverter> kConvert32To8;
}  // namespace detail

// Depth positions 32 = 0, 24 = 1, 16 = 2, 15 = 3, anything else = 4 (treated as 8 bits).
int depth_position(int depth);
// copy_pixels for equal depths, else the converter from work depth to display depth; nullptr for
// a pair this program never needs (work depths other than 32).
PixelConverter select_converter(int work_depth, int display_depth);

}  // namespace video
