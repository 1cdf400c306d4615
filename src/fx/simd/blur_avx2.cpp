// The screen blurs' AVX2 loops: eight pixels a step, the in-place chain four pixels a step.
#include "base/simd.h"

#if SUNRISE_SIMD_AVX2

#include "base/simd/lanes.h"
#include "fx/simd/blur.h"
#include "gfx/blur_lanes.h"
#include "gfx/simd/blur_lanes_sse2.h"
#include "gfx/types.h"

SUNRISE_AVX2_BEGIN

#include "base/simd/lanes_avx2.h"
#include "fx/simd/blur_kernels.h"
#include "gfx/simd/blur_lanes_avx2.h"

namespace fx::simd {

namespace {

constexpr int kScreenW = gfx::ScreenBuffer::kWidth;
constexpr int kLastRow = int(gfx::ScreenBuffer::kPixels) - kScreenW;  // first pixel of row 199

using gfx::load_pixel;
using namespace gfx::blur_lanes;

}  // namespace

void blur_in_place_rows_avx2(std::uint8_t* d) {
    constexpr int W = kScreenW;
    alignas(32) std::uint16_t room[(kHistory + 3 + W) * 4];
    std::uint16_t* partial = room + (kHistory + 3) * 4;
    const std::uint32_t left = load_pixel(d + (W - 1) * 4);
    start_chain(partial, left);
    __m256i last = chain_start4(left);
    for (int p0 = W; p0 < kLastRow; p0 += W) {
        std::uint8_t* row = d + p0 * 4;
        sum_three8(row - W * 4, row + 4, row + W * 4, W, partial);
        chain_row4<true>(partial, W, last, row);
        continue_chain(partial, W);
    }
}

void plain_span_avx2(const std::uint8_t* s, std::uint8_t* d, int from, int to) {
    plain_span<base::simd::Avx2Lanes>(s, d, from, to);
}

void masked_span_avx2(const std::uint8_t* s, const std::uint8_t* k, std::uint8_t* d, int from,
                      int to) {
    masked_span<base::simd::Avx2Lanes>(s, k, d, from, to);
}

}  // namespace fx::simd

SUNRISE_AVX2_END

#endif
