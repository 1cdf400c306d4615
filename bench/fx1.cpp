// Timings of the blurs, the sprite blitter, the rotated texture mapper and the voxel landscape, per
// call and per pixel.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>

#include "fx/blur.h"
#include "fx/landscape.h"
#include "fx/rotozoom.h"
#include "fx/sprite.h"
#include "gfx/texture_blur.h"

namespace {

// Fills every byte of a new grid from a seeded Mersenne Twister, whose sequence the standard
// fixes, so each run sees the same data. The modulo must be positive: 256 keeps the low byte,
// while 2 leaves only 0 and 1, so the three colour bytes of a pixel are all zero about one time in
// eight.
template <class Grid>
std::unique_ptr<Grid> random_grid(unsigned seed, int modulo = 256) {
    std::mt19937 rng(seed);
    auto g = std::make_unique<Grid>();
    for (auto& b : g->bytes) b = std::uint8_t(rng() % modulo);
    return g;
}

// The rate flag divides the pixel total by the elapsed time and the invert flag turns that into
// time per pixel, held in seconds. With 1000 iterations of 64000 pixels in 0.064 s, the rate is
// 1e9 per second and the counter 1e-9, which the console prints with the suffix n.
void per_pixel(benchmark::State& state, double pixels_per_call) {
    state.counters["ns_per_pixel"] =
        benchmark::Counter(double(state.iterations()) * pixels_per_call,
                           benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}

// ---- blurs ----

template <bool Reference>
void BM_BlurTexture_InPlace(benchmark::State& state) {
    // One texture serves as source and destination, so the picture is random only for the first
    // iteration and blurred further by each later one.
    auto t = random_grid<gfx::Texture>(1);
    for (auto _ : state) {
        if (Reference)
            gfx::reference::blur_texture(*t, *t, 1);
        else
            gfx::blur_texture(*t, *t, 1);
        // Marks all memory as read, which keeps the compiler from removing a blur whose result is
        // never used.
        benchmark::ClobberMemory();
    }
    per_pixel(state, 65536);
}
BENCHMARK(BM_BlurTexture_InPlace<false>)->Name("BM_BlurTexture_InPlace");
BENCHMARK(BM_BlurTexture_InPlace<true>)->Name("BM_BlurTexture_InPlace_Reference");

template <bool Reference>
void BM_BlurTexture_Separate(benchmark::State& state) {
    auto s = random_grid<gfx::Texture>(2);
    // Allocated outside the loop, so the timing covers the blur alone and not the allocation.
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
    auto t = random_grid<gfx::Texture>(3);
    // Clears the top left 128 x 128 pixels, 16384 of 65536, to the key value 0 that is passed to
    // the blur.
    for (int y = 0; y < 256; ++y)
        for (int x = 0; x < 128; ++x)
            if (y < 128) std::fill_n(t->at(x, y), 4, 0);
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
    // Read and written by the same call, so the blur has to cope with overwriting its own input;
    // the next benchmark removes that overlap.
    auto s = random_grid<gfx::ScreenBuffer>(4);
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
    auto s = random_grid<gfx::ScreenBuffer>(5);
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
    auto s = random_grid<gfx::ScreenBuffer>(6);
    // Must start out black, since the loop below writes only the spot.
    auto key = std::make_unique<gfx::ScreenBuffer>();
    for (int y = 158; y < 183; ++y)
        for (int x = 48; x < 73; ++x) {
            // The brightness falls with the squared distance from (60, 170): 255 in the centre,
            // 255 - 25 = 230 at (63, 174), and nothing from a distance of 12 on. Three bytes are
            // set and the fourth is left as it was.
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

// ---- sprite ----

// Argument 0: the pixel operation; the sprite is the scenes' common zoom 0x131, 215 pixels across.
template <bool Reference>
void BM_ScaledSprite(benchmark::State& state) {
    auto tex = random_grid<gfx::Texture>(7, 2);  // many key-coloured (black) texels
    auto screen = random_grid<gfx::ScreenBuffer>(8);
    // The zoom 0x131 is 305, and 65536 / 305 = 214.9, which rounds up to the 215 pixels named
    // above. The last field is the operation under test, cast from the argument without a check.
    fx::SpriteParams p{0x131, 0x131, 160, 100, 0, 100, fx::PixelOp(state.range(0))};
    for (auto _ : state) {
        if (Reference)
            fx::reference::draw_scaled_sprite(*tex, *screen, p);
        else
            fx::draw_scaled_sprite(*tex, *screen, p);
        benchmark::ClobberMemory();
    }
    // Counts the positions the sprite covers, so texels skipped for their key colour are included
    // in the divisor.
    per_pixel(state, 215.0 * 199);  // rows 0..198 of the 215 are on screen
}
// Runs the operations 0 to 7, both ends included, each as a row of its own.
BENCHMARK(BM_ScaledSprite<false>)->Name("BM_ScaledSprite")->DenseRange(0, 7);
BENCHMARK(BM_ScaledSprite<true>)->Name("BM_ScaledSprite_Reference")->DenseRange(0, 7);

// The particle renderer's 9 x 9 sprites: per-call set-up dominates.
void BM_ScaledSprite_Particle(benchmark::State& state) {
    auto tex = random_grid<gfx::Texture>(9, 2);
    auto screen = random_grid<gfx::ScreenBuffer>(10);
    // 0x1F70 is 8048, and 65536 / 8048 = 8.1, which rounds up to the 9 pixels of a particle.
    fx::SpriteParams p{0x1F70, 0x1F70, 100, 100, 0, 0, fx::PixelOp::kAddKeyed};
    std::int16_t x = 0;
    for (auto _ : state) {
        // The mask keeps the centre between 20 and 275, so a 9-pixel sprite never reaches the left
        // or right edge of the 320-pixel screen and no call gets cheaper by clipping there. The
        // mask also holds when the 16-bit counter wraps to negative values.
        p.centre_x = std::int16_t(20 + (x++ & 255));
        fx::draw_scaled_sprite(*tex, *screen, p);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 81);
}
BENCHMARK(BM_ScaledSprite_Particle);

// ---- rotozoom ----

template <bool Reference>
void BM_RotatedTexture(benchmark::State& state) {
    auto src = random_grid<gfx::Texture>(11);
    auto dst = std::make_unique<gfx::Texture>();
    std::int16_t angle = 0;
    for (auto _ : state) {
        // The angle moves on with every call, so the time is an average over many directions of
        // walking through the source rather than one favourable or costly one.
        fx::RotationParams p{128, 128, angle++, 0, 0, 256, 256, 256, 256, 256};
        if (Reference)
            fx::reference::draw_rotated_texture(*src, std::span(dst->bytes), p);
        else
            fx::draw_rotated_texture(*src, std::span(dst->bytes), p);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 65536);
}
BENCHMARK(BM_RotatedTexture<false>)->Name("BM_RotatedTexture");
BENCHMARK(BM_RotatedTexture<true>)->Name("BM_RotatedTexture_Reference");

// ---- landscape ----

// The opening scene: a smooth generated height field, base height 160, 128 rows; per pixel of
// the screen.
template <bool Reference>
void BM_VoxelLandscape(benchmark::State& state) {
    auto colours = random_grid<gfx::Texture>(12);
    // Has to come before the heights are derived: it smooths the random colours, so that
    // neighbouring heights lie close together instead of jumping at each step.
    gfx::blur_texture(*colours, *colours, 8);
    auto heights = std::make_unique<gfx::ByteMap>();
    // Each height is the mean of the first three bytes of its pixel; the fourth is ignored. Bytes
    // 10, 20 and 31 give 61 / 3 = 20, and the largest mean is 255, so the cast is exact.
    for (int i = 0; i < 65536; ++i) {
        const std::uint8_t* p = colours->bytes.data() + i * 4;
        heights->bytes[i] = std::uint8_t((p[0] + p[1] + p[2]) / 3);
    }
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    std::uint16_t position = 0;
    for (auto _ : state) {
        // The position advances by one per frame and wraps from 65535 to 0, so successive frames
        // do not repeat the same view.
        fx::LandscapeParams p{position++, 160, 128};
        if (Reference)
            fx::reference::draw_voxel_landscape(*screen, *heights, *colours, p, gfx::Projection{});
        else
            fx::draw_voxel_landscape(*screen, *heights, *colours, p, gfx::Projection{});
        benchmark::ClobberMemory();
    }
    per_pixel(state, 64000);
}
BENCHMARK(BM_VoxelLandscape<false>)->Name("BM_VoxelLandscape");
BENCHMARK(BM_VoxelLandscape<true>)->Name("BM_VoxelLandscape_Reference");

}  // namespace
