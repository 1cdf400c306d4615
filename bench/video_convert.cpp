// Each pixel converter over one frame, beside a memcpy of the same output size in the same run.
#include <benchmark/benchmark.h>

#include <cstring>
#include <memory>
#include <vector>

#include "buffers.h"
#include "gfx/types.h"
#include "video/convert.h"

namespace {

constexpr std::uint32_t kPixels = gfx::ScreenBuffer::kPixels;

// The frame is made on the first call and kept until the program ends, so the reference stays
// valid and the copies and converters all read the same pixels.
const gfx::ScreenBuffer& random_frame() {
    static const auto frame = testing_support::random_buffer<gfx::ScreenBuffer>(42);
    return *frame;
}

// The output of one frame at `bpp` bytes a pixel, as a plain copy: the converter's yardstick.
void BM_VideoMemcpyOutput(benchmark::State& state) {
    // Argument 4 gives 64000 * 4 = 256000 bytes, the whole frame; smaller arguments copy only its
    // beginning. An argument above 4 would read past the frame's end.
    const std::size_t bytes = std::size_t(kPixels) * state.range(0);
    std::vector<std::uint8_t> src(random_frame().bytes.begin(),
                                  random_frame().bytes.begin() + bytes);
    std::vector<std::uint8_t> dst(bytes);
    for (auto _ : state) {
        std::memcpy(dst.data(), src.data(), bytes);
        // Letting the pointer escape, together with the clobber below, keeps the compiler from
        // dropping copies whose result is never read.
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(bytes));
}
BENCHMARK(BM_VideoMemcpyOutput)->Arg(4)->Arg(3)->Arg(2)->Arg(1);

// Bpp both sizes the output and is passed to the converter, so it has to match the bytes that
// converter writes for a pixel; too small a value would overrun dst.
template <video::PixelConverter Convert, int Bpp>
void BM_VideoConvert(benchmark::State& state) {
    const gfx::ScreenBuffer& frame = random_frame();
    std::vector<std::uint8_t> dst(std::size_t(kPixels) * Bpp);
    for (auto _ : state) {
        Convert(frame.bytes.data(), dst.data(), kPixels, Bpp);
        benchmark::DoNotOptimize(dst.data());
        benchmark::ClobberMemory();
    }
    // Only output bytes are counted: at 3 bytes a pixel that is 192000 a call, not the 256000
    // read. The rate therefore compares directly with the memcpy run whose argument equals Bpp.
    state.SetBytesProcessed(int64_t(state.iterations()) * int64_t(dst.size()));
}
BENCHMARK(BM_VideoConvert<video::copy_pixels, 4>)->Name("BM_VideoConvert/copy_pixels/4");
BENCHMARK(BM_VideoConvert<video::convert_32_to_24, 3>)->Name("BM_VideoConvert/32_to_24/3");
BENCHMARK(BM_VideoConvert<video::convert_32_to_16, 2>)->Name("BM_VideoConvert/32_to_16/2");
// 15-bit pixels also take 2 bytes, so this shares its yardstick with the 16-bit converter.
BENCHMARK(BM_VideoConvert<video::convert_32_to_15, 2>)->Name("BM_VideoConvert/32_to_15/2");
BENCHMARK(BM_VideoConvert<video::convert_32_to_8, 1>)->Name("BM_VideoConvert/32_to_8/1");
// The plain loops, for comparison.
BENCHMARK(BM_VideoConvert<video::reference::convert_32_to_24, 3>)
    ->Name("BM_VideoConvertReference/32_to_24/3");
BENCHMARK(BM_VideoConvert<video::reference::convert_32_to_16, 2>)
    ->Name("BM_VideoConvertReference/32_to_16/2");
BENCHMARK(BM_VideoConvert<video::reference::convert_32_to_8, 1>)
    ->Name("BM_VideoConvertReference/32_to_8/1");

}  // namespace
