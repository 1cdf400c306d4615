// The converters' vector loops, one file per instruction level (convert_sse2.cpp,
// convert_avx2.cpp).
#pragma once

#include <cstdint>

namespace video::simd {

// The equal-depth copy, whole vectors and then the rest.
void copy_pixels_sse2(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);
void copy_pixels_avx2(const std::uint8_t* source, std::uint8_t* destination,
                      std::uint32_t pixel_count, std::uint32_t bytes_per_pixel);

// The first pixels of a conversion from 32 bits, as many as whole steps take: returns how many.
std::uint32_t to_24_sse2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count);
std::uint32_t to_16_sse2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count);
std::uint32_t to_15_sse2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count);
std::uint32_t to_8_sse2(const std::uint8_t* source, std::uint8_t* destination,
                        std::uint32_t pixel_count);
std::uint32_t to_24_avx2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count);
std::uint32_t to_16_avx2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count);
std::uint32_t to_15_avx2(const std::uint8_t* source, std::uint8_t* destination,
                         std::uint32_t pixel_count);
std::uint32_t to_8_avx2(const std::uint8_t* source, std::uint8_t* destination,
                        std::uint32_t pixel_count);

}  // namespace video::simd
