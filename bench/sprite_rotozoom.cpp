// The scaled sprite blitter and the rotated texture mapper beside their reference loops.
#include <benchmark/benchmark.h>

#include <array>
#include <cstring>
#include <memory>
#include <span>

#include "buffers.h"
#include "fx/rotozoom.h"
#include "fx/sprite.h"
#include "per_pixel.h"

namespace {

using bench_support::per_pixel;
using testing_support::random_buffer;

// Argument 0: the pixel operation; the sprite is the scenes' common zoom 0x131, 215 pixels across.
template <bool Reference>
void BM_ScaledSprite(benchmark::State& state) {
    auto tex = random_buffer<gfx::Texture>(7, 2);  // many key-coloured (black) texels
    auto screen = random_buffer<gfx::ScreenBuffer>(8);
    fx::SpriteParams p{0x131, 0x131, 160, 100, 0, 100, fx::PixelOp(state.range(0))};
    for (auto _ : state) {
        if (Reference)
            fx::reference::draw_scaled_sprite(*tex, *screen, p);
        else
            fx::draw_scaled_sprite(*tex, *screen, p);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 215.0 * 199);  // rows 0..198 of the 215 are on screen
}
BENCHMARK(BM_ScaledSprite<false>)->Name("BM_ScaledSprite")->DenseRange(0, 7);
BENCHMARK(BM_ScaledSprite<true>)->Name("BM_ScaledSprite_Reference")->DenseRange(0, 7);

// The particle renderer's 9 x 9 sprites: per-call set-up dominates.
void BM_ScaledSprite_Particle(benchmark::State& state) {
    auto tex = random_buffer<gfx::Texture>(9, 2);
    auto screen = random_buffer<gfx::ScreenBuffer>(10);
    fx::SpriteParams p{0x1F70, 0x1F70, 100, 100, 0, 0, fx::PixelOp::kAddKeyed};
    std::int16_t x = 0;
    for (auto _ : state) {
        p.centre_x = std::int16_t(20 + (x++ & 255));
        fx::draw_scaled_sprite(*tex, *screen, p);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 81);
}
BENCHMARK(BM_ScaledSprite_Particle);

template <bool Reference>
void BM_RotatedTexture(benchmark::State& state) {
    auto src = random_buffer<gfx::Texture>(11);
    auto dst = std::make_unique<gfx::Texture>();
    std::int16_t angle = 0;
    for (auto _ : state) {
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

// The same at each level (argument: 0 portable, 1 SSE2, 2 AVX2), side by side in one run.
void BM_RotatedTextureAtLevel(benchmark::State& state) {
    auto src = random_buffer<gfx::Texture>(11);
    auto dst = std::make_unique<gfx::Texture>();
    std::int16_t angle = 0;
    for (auto _ : state) {
        fx::RotationParams p{128, 128, angle++, 0, 0, 256, 256, 256, 256, 256};
        fx::detail::draw_rotated_texture(base::simd::Level(state.range(0)), *src,
                                         std::span(dst->bytes), p);
        benchmark::ClobberMemory();
    }
    per_pixel(state, 65536);
}
BENCHMARK(BM_RotatedTextureAtLevel)->DenseRange(0, 2);

// A photo of the wall: a whole picture turned and drawn at zoom 300 (219 pixels across), fused
// and as the two calls it stands for.
template <bool Fused>
void BM_TurnedSprite(benchmark::State& state) {
    auto src = random_buffer<gfx::Texture>(12, 2);
    auto scratch = std::make_unique<gfx::Texture>();
    auto screen = random_buffer<gfx::ScreenBuffer>(13);
    std::int16_t angle = 0;
    for (auto _ : state) {
        fx::RotationParams turn{128, 128, std::int16_t(angle++ & 15), 0, 0, 256, 256, 256,
                                256, 256};
        fx::SpriteParams p{300, 300, 160, 100, 0, 0, fx::PixelOp::kCopyKeyed};
        if (Fused) {
            fx::draw_turned_sprite(*src, *scratch, 0, 0, turn, *screen, p);
        } else {
            fx::draw_rotated_texture(*src, *scratch, 0, 0, turn);
            fx::draw_scaled_sprite(*scratch, *screen, p);
        }
        benchmark::ClobberMemory();
    }
    per_pixel(state, 219.0 * 199);
}
BENCHMARK(BM_TurnedSprite<true>)->Name("BM_TurnedSprite");
BENCHMARK(BM_TurnedSprite<false>)->Name("BM_TurnedSprite_RotateThenSprite");

// The photo wall's six pictures, two rows of three that overlap, drawn into a cleared screen: as
// a stack, and as the six calls in order.
template <bool Stack>
void BM_TurnedSpriteWall(benchmark::State& state) {
    std::unique_ptr<gfx::Texture> pictures[6];
    for (int i = 0; i < 6; ++i) pictures[i] = random_buffer<gfx::Texture>(20 + i);
    auto scratch = std::make_unique<gfx::Texture>();
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    std::int16_t angle = 0;
    for (auto _ : state) {
        std::array<fx::TurnedSprite, 6> stack;
        for (int i = 0; i < 6; ++i) {
            const bool upper = i >= 3;
            const std::uint16_t zoom = upper ? 400 : 300;
            stack[i].source = pictures[i].get();
            stack[i].rotation = {
                128, 128, std::int16_t(((angle + 40 * i) & 15) - 8), 0, 0, 256, 256, 256, 256, 256};
            stack[i].params = {
                zoom, zoom, std::int16_t(60 + 100 * (i % 3)), std::int16_t(upper ? 90 : 170),
                0,    0,    fx::PixelOp::kCopyKeyed};
        }
        ++angle;
        std::memset(screen->bytes.data(), 0, screen->bytes.size());
        if (Stack) {
            fx::draw_turned_sprite_stack(stack, *scratch, *screen);
        } else {
            for (fx::TurnedSprite& s : stack)
                fx::draw_turned_sprite(*s.source, *scratch, s.x, s.y, s.rotation, *screen,
                                       s.params);
        }
        benchmark::ClobberMemory();
    }
    per_pixel(state);
}
BENCHMARK(BM_TurnedSpriteWall<true>)->Name("BM_TurnedSpriteWall");
BENCHMARK(BM_TurnedSpriteWall<false>)->Name("BM_TurnedSpriteWall_OneByOne");

}  // namespace
