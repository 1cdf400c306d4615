// What a capture adds to each frame before anything is written: the card's picture read back in
// the display's format and scaled with crisp pixels to the capture's size.
#include "record/capture.h"

#include <benchmark/benchmark.h>

#include <algorithm>
#include <random>
#include <string>
#include <vector>

#include "host/machine/pc.h"
#include "step_clock.h"
#include "video/video.h"

namespace {

using testing_support::StepClock;

class QuietConsole final : public video::Console {
  public:
    void print_text(const std::string&) override {}
    void print_zstring(const char*) override {}
    void print_decimal(std::uint16_t) override {}
    void print_hex(std::uint16_t) override {}
    void print_newline() override {}
    std::uint8_t wait_key() override { return 0; }
};

// The card in the automatic mode (32 bits, linear frame buffer) showing a random frame.
struct Card {
    StepClock clock;
    host::Pc pc{host::card_profile("vbe2"), clock};
    QuietConsole console;
    video::VideoSettings settings = [] {
        video::VideoSettings s;
        s.user_setup = 0;
        return s;
    }();
    video::Engine engine{pc, console, settings};
    Card() {
        video::video_init(engine);
        video::video_set_mode(engine);
        std::mt19937 rng(7);
        for (auto& b : video::frame(engine)->bytes) b = std::uint8_t(rng());
        video::video_present(engine);
    }
};

// Arg: the capture scale; 5 is the default (1600 x 1200).
void BM_CaptureFrame(benchmark::State& state) {
    static Card card;
    const int scale = int(state.range(0));
    const record::ScaledSize size = record::capture_size(scale, false);
    host::Picture picture;
    record::ScaledPicture scaled;
    std::vector<const std::uint8_t*> lines(std::size_t(size.height));
    for (auto _ : state) {
        card.pc.card().read_picture(picture);
        record::scale_picture(picture, scale, size, scaled);
        for (int y = 0; y < size.height; ++y) lines[std::size_t(y)] = scaled.line(y);
        benchmark::DoNotOptimize(lines.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(size.width) + "x" + std::to_string(size.height));
}
BENCHMARK(BM_CaptureFrame)->Arg(1)->Arg(5)->Unit(benchmark::kMicrosecond);

}  // namespace
