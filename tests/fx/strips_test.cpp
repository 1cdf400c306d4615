// Every effect that spreads its strips over threads draws the same bytes with any number of them.
#include "gfx/strips.h"

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <random>
#include <string>

#include "buffers.h"
#include "fx/blur.h"
#include "fx/landscape.h"
#include "fx/sprite.h"
#include "fx/tunnel.h"
#include "fx/uv_grid.h"
#include "fx/vortex.h"
#include "gfx/sine_tables.h"

namespace {

using gfx::ScreenBuffer;
using testing_support::random_buffer;

// Each test builds its own set of inputs. One generator with a fixed seed fills the buffers, so
// every run sees the same bytes.
struct Inputs {
    Inputs() {
        gfx::init_trig_tables();
        std::mt19937 rng(41);
        // All buffers draw from the same rng in turn, so adding, removing or reordering a line
        // here changes the contents of every buffer filled after it.
        texture = random_buffer<gfx::Texture>(rng);
        keyed = random_buffer<gfx::Texture>(rng, 3);  // many black, transparent texels
        screen = random_buffer<ScreenBuffer>(rng);
        key = random_buffer<ScreenBuffer>(rng, 2);
        heights = random_buffer<gfx::ByteMap>(rng, 64);
        grid = random_buffer<fx::UVGrid>(rng);
        shade_grid = random_buffer<fx::UVShadeGrid>(rng);
    }
    std::unique_ptr<gfx::Texture> texture, keyed;
    std::unique_ptr<ScreenBuffer> screen, key;
    std::unique_ptr<gfx::ByteMap> heights;
    std::unique_ptr<fx::UVGrid> grid;
    std::unique_ptr<fx::UVShadeGrid> shade_grid;
};

TEST(StripsOfEffects, AnyNumberOfThreadsDrawsTheBytesOfOne) {
    const Inputs in;
    using Draw = std::function<void(ScreenBuffer&, const gfx::Strips&)>;
    // The lambdas hold `in` by reference, so it has to outlive the cases. `what` only labels a
    // failure.
    struct Case {
        const char* what;
        Draw draw;
    };
    const Case cases[] = {
        {"grid", [&](ScreenBuffer& s,
                     const gfx::Strips& p) { fx::draw_uv_grid(*in.grid, s, *in.texture, p); }},
        {"shaded grid",
         [&](ScreenBuffer& s, const gfx::Strips& p) {
             fx::draw_uv_shade_grid(*in.shade_grid, s, *in.texture, p);
         }},
        {"vortex", [&](ScreenBuffer& s,
                       const gfx::Strips& p) { fx::draw_triple_vortex(s, *in.texture, 777, p); }},
        {"tumbling tunnel",
         [&](ScreenBuffer& s, const gfx::Strips& p) {
             fx::draw_cylinder_tunnel(s, *in.texture, 1234, {300, 150, 75}, p);
         }},
        {"landscape",
         [&](ScreenBuffer& s, const gfx::Strips& p) {
             fx::LandscapeParams land{77, 140, 128};
             fx::draw_voxel_landscape(s, *in.heights, *in.texture, land, gfx::Projection{}, p);
         }},
        {"landscape, wide rows and an eye off centre",
         [&](ScreenBuffer& s, const gfx::Strips& p) {
             fx::LandscapeParams land{3, 90, 220};
             fx::draw_voxel_landscape(s, *in.heights, *in.texture, land, {100, 60, -200}, p);
         }},
        {"masked blur",
         [&](ScreenBuffer& s, const gfx::Strips& p) {
             fx::blur_screen_masked(*in.screen, s, *in.key, p);
         }},
    };
    for (const Case& c : cases) {
        // Every draw starts from a fresh copy of the same screen, so pixels that an effect leaves
        // alone, or blends with, match between runs.
        auto one = std::make_unique<ScreenBuffer>(*in.screen);
        c.draw(*one, gfx::Strips::serial());
        // The 200 screen rows do not divide evenly by 3, so strips of whole rows cannot all have
        // the same height there.
        for (int threads : {2, 3, 5}) {
            const gfx::Strips strips(threads);
            auto many = std::make_unique<ScreenBuffer>(*in.screen);
            c.draw(*many, strips);
            ASSERT_EQ(many->bytes, one->bytes) << c.what << ", " << threads << " threads";
        }
    }
}

// Draws a plain and a turned sprite once in full and once band by band, for each pixel op from 0
// to 7, and expects equal screens.
TEST(StripsOfEffects, SpriteBandsCoveringTheScreenDrawOneSprite) {
    const Inputs in;
    std::mt19937 rng(42);
    for (int op = 0; op < 8; ++op) {
        // The sizes fall in 150 to 449 and 40 to 439, the position in 0 to 319 and 0 to 199.
        // Braces evaluate left to right, which fixes the order of the rng calls.
        fx::SpriteParams params{std::uint16_t(150 + rng() % 300),
                                std::uint16_t(40 + rng() % 400),
                                std::int16_t(rng() % 320),
                                std::int16_t(rng() % 200),
                                0,
                                std::uint8_t(rng()),
                                fx::PixelOp(op)};
        fx::RotationParams turn{64, 64, std::int16_t(rng()), 64, 64, 256, 256, 128, 128, 256};
        auto one = std::make_unique<ScreenBuffer>(*in.screen);
        auto one_turned = std::make_unique<ScreenBuffer>(*in.screen);
        // Each draw gets fresh copies, so whatever a call changes in its parameters cannot reach
        // the next one.
        fx::SpriteParams p = params;
        fx::RotationParams r = turn;
        fx::draw_scaled_sprite(*in.keyed, *one, p);
        p = params;
        fx::draw_turned_sprite(*in.keyed, *in.texture, 64, 64, r, *one_turned, p);
        // Bands of uneven heights, empty ones among them.
        auto banded = std::make_unique<ScreenBuffer>(*in.screen);
        // Both banded screens live outside the band loop: the bands add up on them, and they are
        // compared only after the last.
        auto banded_turned = std::make_unique<ScreenBuffer>(*in.screen);
        // Bands are half-open: {7, 7} has no rows and {100, 101} has only row 100. Each starts
        // where the previous one ends, so rows 0 to 199 are covered once; an overlap would apply a
        // blending op twice.
        for (auto [top, bottom] : {std::pair{0, 7}, {7, 7}, {7, 100}, {100, 101}, {101, 200}}) {
            p = params;
            fx::draw_scaled_sprite(*in.keyed, *banded, p, {top, bottom});
            p = params, r = turn;
            fx::draw_turned_sprite(*in.keyed, *in.texture, 64, 64, r, *banded_turned, p,
                                   {top, bottom});
        }
        ASSERT_EQ(banded->bytes, one->bytes) << "op " << op;
        ASSERT_EQ(banded_turned->bytes, one_turned->bytes) << "turned, op " << op;
    }
}

}  // namespace
