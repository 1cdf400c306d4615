// The screen blurs' vector loops, one file per instruction level (blur_sse2.cpp, blur_avx2.cpp).
#pragma once

#include <cstdint>

namespace fx::simd {

// The inner rows (1 to 198) of the in-place blur of the screen at d, the chain running on from
// row to row.
void blur_in_place_rows_sse2(std::uint8_t* d);
void blur_in_place_rows_avx2(std::uint8_t* d);

// Inner pixels [from, to) of the plain and the masked blur between separate buffers; the span is a
// multiple of the level's step (eight pixels: the rows and the 63360 inner pixels are).
void plain_span_sse2(const std::uint8_t* s, std::uint8_t* d, int from, int to);
void plain_span_avx2(const std::uint8_t* s, std::uint8_t* d, int from, int to);
void masked_span_sse2(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                      int to);
void masked_span_avx2(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                      int to);

}  // namespace fx::simd
