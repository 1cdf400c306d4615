// Start-up work of the pictures (the generated texture set, BMP decodes) and the per-frame tiling,
// darkening and plane drawing, against the memcpy yardstick.
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "bmp_files.h"
#include "buffers.h"
#include "formats/bmp.h"
#include "gfx/plane.h"
#include "gfx/sine_tables.h"
#include "gfx/texture_gen.h"
#include "gfx/texture_grey.h"
#include "gfx/tiles.h"
#include "gfx/types.h"

namespace {

// Every iteration starts from a newly constructed random state instead of continuing the last
// sequence, and writes into the same set of textures, which is allocated before timing.
void BM_Gfx_StartupTextures17Calls(benchmark::State& state) {
    gfx::init_trig_tables();
    testing_support::StartupTextures set;
    for (auto _ : state) {
        gfx::RandomState random;
        gfx::generate_startup_textures(set.textures, random);
        benchmark::DoNotOptimize(set.textures[8]->bytes.data());
    }
}
BENCHMARK(BM_Gfx_StartupTextures17Calls)->Unit(benchmark::kMillisecond);

// Builds a BMP file in memory: 54 bytes of headers, a palette of four bytes per colour for depths
// up to 8 bits, then the rows. For 8 bits and 256 x 256 that is 54 + 1024 + 65536 = 66614 bytes.
std::vector<std::uint8_t> bmp_file(int width, int height, int bits) {
    const int table = bits <= 8 ? (1 << bits) * 4 : 0;
    // Rows are padded to a multiple of four bytes. With 1 bit and width 128, (128 + 31) / 32 * 4
    // gives 16; with 24 bits and width 320 it gives 960.
    const std::size_t stride = (std::size_t(width) * bits + 31) / 32 * 4;
    std::vector<std::uint8_t> f(54 + table + stride * height);
    std::mt19937 rng(1);
    // Random bytes go everywhere first, headers included, so the fields below must be written
    // after this. Header fields not set there keep their random values.
    for (auto& b : f) b = std::uint8_t(rng());
    using testing_support::put16, testing_support::put32;
    f[0] = 'B', f[1] = 'M';
    // Offset of the pixel data, size of the info header, width and height. The positive height
    // means that rows are stored from the bottom up.
    put32(f, 10, 54 + table), put32(f, 14, 40), put32(f, 18, width), put32(f, 22, height);
    put16(f, 26, 1), put16(f, 28, bits);
    // No compression, and 0 colours used, which stands for the full palette of the depth. Both
    // must be cleared explicitly, as they hold random bytes by now.
    put32(f, 30, 0), put32(f, 46, 0);
    return f;
}

void BM_Gfx_DecodeBmp(benchmark::State& state) {
    const int bits = int(state.range(0));
    const int width = int(state.range(1)), height = int(state.range(2));
    const std::vector<std::uint8_t> file = bmp_file(width, height, bits);
    for (auto _ : state) {
        // Constructed anew each time, so the image's own set-up and clean-up are part of the
        // measured time.
        formats::BmpImage image;
        // A refused file marks the benchmark as failed, so that an early return is not reported as
        // a fast decode.
        if (formats::decode_bmp(file, {}, image) != formats::BmpStatus::kOk)
            state.SkipWithError("refused");
        benchmark::DoNotOptimize(image.pixels.data());
    }
}
// The arguments are bits, width and height, in the order in which the function reads them.
BENCHMARK(BM_Gfx_DecodeBmp)
    ->Args({24, 256, 256})
    ->Args({24, 320, 200})
    ->Args({8, 256, 256})
    ->Args({1, 128, 128})
    ->Unit(benchmark::kMicrosecond);

template <bool Reference>
void BM_Gfx_MirrorTileScreen(benchmark::State& state) {
    // A picture of 160 x 100 pixels at four bytes each, a quarter of the 320 x 200 screen it is
    // tiled over.
    std::vector<std::uint8_t> quarter(160 * 100 * 4, 7);
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    for (auto _ : state) {
        if constexpr (Reference)
            gfx::reference::mirror_tile(quarter.data(), screen->bytes.data(), 160, 100, 160, 320,
                                        200);
        else
            gfx::mirror_tile(quarter.data(), screen->bytes.data(), 160, 100, 160, 320, 200);
        // Hands the buffer's address to the compiler as used; together with the barrier on the
        // next line, this forces the pixel writes to take place.
        benchmark::DoNotOptimize(screen->bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Gfx_MirrorTileScreen<false>)->Name("BM_Gfx_MirrorTileScreen");
BENCHMARK(BM_Gfx_MirrorTileScreen<true>)->Name("BM_Gfx_MirrorTileScreenReference");

template <bool Reference>
void BM_Gfx_SubtractColourRunScreen(benchmark::State& state) {
    // Filled once only, so every iteration subtracts from what the previous one left, not from 200
    // again.
    auto screen = testing_support::filled<gfx::ScreenBuffer>(200);
    for (auto _ : state) {
        // 64000 counts pixels, the whole screen. The colour takes 1 from each of the three low
        // bytes and 0 from the fourth.
        if constexpr (Reference)
            gfx::reference::subtract_colour_run(screen->bytes.data(), 64000, 0x00010101);
        else
            gfx::subtract_colour_run(screen->bytes.data(), 64000, 0x00010101);
        benchmark::DoNotOptimize(screen->bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Gfx_SubtractColourRunScreen<false>)->Name("BM_Gfx_SubtractColourRunScreen");
BENCHMARK(BM_Gfx_SubtractColourRunScreen<true>)->Name("BM_Gfx_SubtractColourRunScreenReference");

// The last scene's height map from its turned colour map: reads a texture, writes a byte map.
template <bool Reference>
void BM_Gfx_TextureToGrey(benchmark::State& state) {
    auto texture = testing_support::random_buffer<gfx::Texture>(21);
    auto grey = std::make_unique<gfx::ByteMap>();
    for (auto _ : state) {
        if constexpr (Reference)
            gfx::reference::texture_to_grey(*texture, *grey);
        else
            gfx::texture_to_grey(*texture, *grey);
        benchmark::DoNotOptimize(grey->bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Gfx_TextureToGrey<false>)->Name("BM_Gfx_TextureToGrey");
BENCHMARK(BM_Gfx_TextureToGrey<true>)->Name("BM_Gfx_TextureToGreyReference");

// The table is built before the loop, so this times the drawing alone; building is timed
// separately below. The scroll value changes with each frame and wraps after 65536.
void BM_Gfx_RenderPlane150Rows(benchmark::State& state) {
    auto table = std::make_unique<gfx::PlaneTable>();
    gfx::build_plane_table(*table, {.rows = 150, .spread = 16, .depth = 7000});
    auto texture = std::make_unique<gfx::Texture>();
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    std::uint16_t scroll = 0;
    for (auto _ : state) {
        gfx::render_plane(*table, *texture, screen->bytes.data(), scroll++);
        benchmark::DoNotOptimize(screen->bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Gfx_RenderPlane150Rows);

// The same at each level (argument: 0 portable, 1 SSE2, 2 AVX2), side by side in one run.
void BM_Gfx_RenderPlane150RowsAtLevel(benchmark::State& state) {
    auto table = std::make_unique<gfx::PlaneTable>();
    gfx::build_plane_table(*table, {.rows = 150, .spread = 16, .depth = 7000});
    auto texture = std::make_unique<gfx::Texture>();
    auto screen = std::make_unique<gfx::ScreenBuffer>();
    std::uint16_t scroll = 0;
    for (auto _ : state) {
        // This entry point takes the level as an argument, which lets one run compare them; the
        // table and parameters match the benchmark above.
        gfx::detail::render_plane(base::simd::Level(state.range(0)), *table, *texture,
                                  screen->bytes.data(), scroll++);
        benchmark::DoNotOptimize(screen->bytes.data());
        benchmark::ClobberMemory();
    }
}
BENCHMARK(BM_Gfx_RenderPlane150RowsAtLevel)->DenseRange(0, 2);

// One iteration builds two tables of different size into the same object, so the reported time is
// that of the pair.
void BM_Gfx_BuildPlaneTables(benchmark::State& state) {
    auto table = std::make_unique<gfx::PlaneTable>();
    for (auto _ : state) {
        gfx::build_plane_table(*table, {.rows = 150, .spread = 16, .depth = 7000});
        gfx::build_plane_table(*table, {.rows = 200, .spread = 128, .depth = 1000});
        benchmark::DoNotOptimize(table->entries.data());
    }
}
BENCHMARK(BM_Gfx_BuildPlaneTables)->Unit(benchmark::kMicrosecond);

}  // namespace
