// The screen and texture blurs beside their reference loops, in place and between buffers.
#include "fx/blur.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "buffers.h"
#include "gfx/texture_blur.h"
#include "per_pixel.h"

namespace {

using bench_support::per_pixel;
using testing_support::random_buffer;

// Blurs one texture onto itself, so every iteration starts from the result of the previous one and
// the random picture changes as the run goes on. The flag picks the reference loop or the
// library's own function; both start from seed 1.
template <bool Reference>
void BM_BlurTexture_InPlace(benchmark::State& state) {
    auto t = random_buffer<gfx::Texture>(1);
    for (auto _ : state) {
        // The flag is a compile-time constant, so the test costs nothing inside the timed loop.
        if (Reference)
            gfx::reference::blur_texture(*t, *t, 1);
        else
            gfx::blur_texture(*t, *t, 1);
        // Nothing reads the blurred picture. The barrier makes the compiler treat its memory as
        // observed, so the writes cannot be dropped.
        benchmark::ClobberMemory();
    }
    // 256 x 256 texels.
    per_pixel(state, 65536);
}
BENCHMARK(BM_BlurTexture_InPlace<false>)->Name("BM_BlurTexture_InPlace");
BENCHMARK(BM_BlurTexture_InPlace<true>)->Name("BM_BlurTexture_InPlace_Reference");

// Source and destination are two buffers here, so one iteration's output is not the next one's
// input, unlike the in-place case.
template <bool Reference>
void BM_BlurTexture_Separate(benchmark::State& state) {
    auto s = random_buffer<gfx::Texture>(2);
    auto d = std::make_unique<gfx::Texture>();
    for (auto _ : state) {
        if (Reference)
            gfx::reference::blur_texture(*s, *d, 1);
        else
            gfx::blur_texture(*s, *d, 1);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 65536);
}
BENCHMARK(BM_BlurTexture_Separate<false>)->Name("BM_BlurTexture_Separate");
BENCHMARK(BM_BlurTexture_Separate<true>)->Name("BM_BlurTexture_Separate_Reference");

template <bool Reference>
void BM_BlurTextureKeyed(benchmark::State& state) {
    // A picture on black: a quarter of the pixels are the key colour.
    auto t = random_buffer<gfx::Texture>(3);
    // The test on y keeps only the upper half of the left half: 128 x 128 = 16384 of 65536 pixels.
    // All four bytes become 0, to match the key 0 passed below.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x)
            if (y < 128) std::fill_n(t->at(x, y), 4, 0);
    // The black quarter is prepared once, before timing; later iterations go on from the already
    // blurred picture.
    for (auto _ : state) {
        if (Reference)
            gfx::reference::blur_texture_keyed(*t, 1, 0);
        else
            gfx::blur_texture_keyed(*t, 1, 0);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 65536);
}
BENCHMARK(BM_BlurTextureKeyed<false>)->Name("BM_BlurTextureKeyed");
BENCHMARK(BM_BlurTextureKeyed<true>)->Name("BM_BlurTextureKeyed_Reference");

template <bool Reference>
void BM_BlurScreen_InPlace(benchmark::State& state) {
    auto s = random_buffer<gfx::ScreenBuffer>(4);
    for (auto _ : state) {
        if (Reference)
            fx::reference::blur_screen(*s, *s);
        else
            fx::blur_screen(*s, *s);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 64000);
}
BENCHMARK(BM_BlurScreen_InPlace<false>)->Name("BM_BlurScreen_InPlace");
BENCHMARK(BM_BlurScreen_InPlace<true>)->Name("BM_BlurScreen_InPlace_Reference");

template <bool Reference>
void BM_BlurScreen_Separate(benchmark::State& state) {
    auto s = random_buffer<gfx::ScreenBuffer>(5);
    auto d = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        if (Reference)
            fx::reference::blur_screen(*s, *d);
        else
            fx::blur_screen(*s, *d);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 64000);
}
BENCHMARK(BM_BlurScreen_Separate<false>)->Name("BM_BlurScreen_Separate");
BENCHMARK(BM_BlurScreen_Separate<true>)->Name("BM_BlurScreen_Separate_Reference");

template <bool Reference>
void BM_BlurScreenMasked(benchmark::State& state) {
    // The opening scene's key: black with one bright spot, so nearly all pixels see a flat key.
    auto s = random_buffer<gfx::ScreenBuffer>(6);
    // The spot below is the only thing written to the key, so the black around it depends on
    // make_unique's value initialisation.
    auto key = std::make_unique<gfx::ScreenBuffer>();
    for (int y = 158; y < 183; ++y)
        for (int x = 48; x < 73; ++x) {
            // Squared distance from the centre (60, 170). The 25 x 25 box just encloses the radius
            // of 12, and the strict test leaves out its outermost points: (60, 170) gives 255,
            // (71, 174) gives 255 - 137 = 118, and (72, 170) with 144 stays black. The value can
            // never go below zero before the cast.
            const int r2 = (x - 60) * (x - 60) + (y - 170) * (y - 170);
            if (r2 < 144) std::fill_n(key->at(x, y), 3, std::uint8_t(255 - r2));
        }
    auto d = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        if (Reference)
            fx::reference::blur_screen_masked(*s, *d, *key);
        else
            fx::blur_screen_masked(*s, *d, *key);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 64000);
}
BENCHMARK(BM_BlurScreenMasked<false>)->Name("BM_BlurScreenMasked");
BENCHMARK(BM_BlurScreenMasked<true>)->Name("BM_BlurScreenMasked_Reference");

}  // namespace
