// The screen blurs' SSE2 loops: four pixels a step, the in-place chain two pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_SSE2

#include "base/simd/lanes.h"
#include "fx/simd/blur.h"
#include "fx/simd/blur_kernels.h"
#include "gfx/simd/blur_lanes_sse2.h"
#include "gfx/types.h"

namespace fx::simd {

namespace {

constexpr int kScreenW = gfx::ScreenBuffer::kWidth;
constexpr int kLastRow = int(gfx::ScreenBuffer::kPixels) - kScreenW;  // first pixel of row 199

using gfx::load_pixel;
using namespace gfx::blur_lanes;

}  // namespace

// The inner rows of the in-place blur, the chain several pixels a step (see blur_lanes.h).
void blur_in_place_rows_sse2(std::uint8_t* d) {
    constexpr int W = kScreenW;
    alignas(32) std::uint16_t room[(kHistory + 3 + W) * 4];
    std::uint16_t* partial = room + (kHistory + 3) * 4;  // whole registers from partial on
    const std::uint32_t left = load_pixel(d + (W - 1) * 4);
    start_chain(partial, left);
    __m128i last = chain_start2(left);
    for (int p0 = W; p0 < kLastRow; p0 += W) {
        std::uint8_t* row = d + p0 * 4;
        sum_three4(row - W * 4, row + 4, row + W * 4, W, partial);
        chain_row2<true>(partial, W, last, row);
        continue_chain(partial, W);
    }
}

void plain_span_sse2(const std::uint8_t* s, std::uint8_t* d, int from, int to) {
    plain_span<base::simd::Sse2Lanes>(s, d, from, to);
}

void masked_span_sse2(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                      int to) {
    masked_span<base::simd::Sse2Lanes>(s, k, d, from, to);
}

}  // namespace fx::simd

#endif
