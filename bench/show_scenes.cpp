// The show's cost: one frame of each scene in the middle of its run, and the whole show at one
// frame a tick, with the data files loaded; read against the memcpy yardstick of the same run.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <array>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "core/assets.h"
#include "core/buffers.h"
#include "fake_platform.h"
#include "gfx/sine_tables.h"
#include "host/native/sequencer.h"
#include "show/driver.h"
#include "show/scenes.h"
#include "show/seek.h"

namespace {

// The buffers and pictures as the start-up prepares them, once for the whole program.
struct Prepared {
    core::Buffers buffers;
    core::Assets assets;
    gfx::ScreenBuffer frame;
    gfx::Projection projection;
    std::atomic<std::uint32_t> sync_count{0};
    std::atomic<std::uint16_t> sync_tick{0};
    std::int16_t tweak_y = 0;

    Prepared() {
        testing_support::FakePlatform machine(SUNRISE_DATA_DIR);
        gfx::init_trig_tables();
        core::allocate_buffers(machine.console, buffers);
        gfx::RandomState random;
        core::prepare_assets(machine.platform, buffers, assets, random);
    }
    show::Stage stage(const gfx::Strips& strips = gfx::Strips::serial()) {
        return {buffers, assets, frame, projection, sync_count, sync_tick, tweak_y, strips};
    }
};

Prepared& prepared() {
    static Prepared p;
    return p;
}

// A clock that stands still: every frame is drawn, presented and followed up at one tick.
class StillPacing : public show::Pacing {
  public:
    explicit StillPacing(std::uint16_t t) : t_(t) {}
    std::uint16_t tick() override { return t_; }
    void present(show::FrameOrder) override {}
    bool poll_esc() override { return false; }

  private:
    std::uint16_t t_;
};

constexpr std::uint16_t kTick = 5000;

// A timeline in the middle of the scene: its transition half done, its sync count not reached,
// the sliding picture on screen. The scene has been entered, so no once step is timed.
show::Timeline mid_scene(int scene) {
    show::Timeline tl;
    tl.scene = scene;
    tl.scene_entered = true;
    const std::uint16_t t = kTick;
    switch (scene) {
        case 1:
            tl.growth = true;
            tl.mark_a = t - 50;
            break;
        case 2:
            tl.mark_a = t - 180;
            tl.mark_b = t - 16;
            break;
        case 3:
            tl.mark_c = t - 256;
            break;
        case 8:
        case 9:
        case 10:
            tl.mark_a = t - 300;
            break;
        case 11:
        case 13:
            tl.mark_b = t - 56;
            tl.mark_c = t - 1;
            break;
        case 17:
        case 18:
            tl.mark_a = t - 100;
            break;
    }
    return tl;
}

// The tick the dissolves and the second wipe count from.
std::uint16_t mid_sync_tick(int scene) {
    return scene == 18 ? kTick - 64 : kTick - 96;
}

void BM_ShowScene(benchmark::State& state) {
    Prepared& p = prepared();
    const gfx::Strips strips(int(state.range(1)));
    show::Stage stage = p.stage(strips);
    const int scene = int(state.range(0));
    const show::Timeline start = mid_scene(scene);
    StillPacing pacing(kTick);
    p.sync_count = 0;
    for (auto _ : state) {
        show::Timeline tl = start;
        p.sync_tick = mid_sync_tick(scene);
        const show::FrameResult result = show::run_frame(stage, tl, pacing);
        if (result != show::FrameResult::kShown) state.SkipWithError("the scene ended");
        benchmark::DoNotOptimize(p.frame.bytes.data());
        benchmark::ClobberMemory();
    }
    state.SetLabel(std::to_string(scene) + " " + show::scene(scene).name);
}
// Arguments: the scene, and the threads its strips are spread over.
BENCHMARK(BM_ShowScene)
    ->ArgsProduct({benchmark::CreateDenseRange(1, 20, 1), {1, 4}})
    ->Unit(benchmark::kMicrosecond)
    ->UseRealTime();

// The soundtrack's sync commands, in ticks, from the plan the music tool writes beside it.
std::vector<std::uint16_t> sync_ticks() {
    std::ifstream plan(std::string(SUNRISE_DATA_DIR) + "/tortilla_sync.txt");
    std::vector<std::uint16_t> ticks;
    std::string line;
    bool in_table = false;
    while (std::getline(plan, line)) {
        if (line.rfind("sync", 0) == 0) {
            in_table = true;
            continue;
        }
        if (line.rfind("scene", 0) == 0) break;
        int number = 0, order = 0, row = 0, tick = 0;
        double seconds = 0;
        std::istringstream fields(line);
        if (in_table && fields >> number >> order >> row >> seconds >> tick)
            ticks.push_back(std::uint16_t(tick));
    }
    return ticks;
}

// The whole show as a headless run plays it: one frame a tick from tick 0, the sync commands at
// the soundtrack's ticks, until 10 seconds into the last scene (or as long as a seek runs it).
class ShowClock : public show::Pacing {
  public:
    ShowClock(Prepared& p, std::vector<std::uint16_t> syncs) : p_(p), syncs_(std::move(syncs)) {}
    std::uint16_t tick() override { return now_; }
    void present(show::FrameOrder) override {
        ++now_;
        ++frames;
        for (std::uint16_t s : syncs_)
            if (s == now_) ++p_.sync_count;
        if (seen_ < p_.sync_count) {
            seen_ = p_.sync_count;
            p_.sync_tick = now_;
        }
    }
    bool poll_esc() override { return now_ >= end_; }
    void end_at(std::uint16_t t) { end_ = t; }
    std::uint32_t frames = 0;

  private:
    Prepared& p_;
    std::vector<std::uint16_t> syncs_;
    std::uint16_t now_ = 0;
    std::uint16_t end_ = 0;
    std::uint32_t seen_ = 0;
};

// Besides the whole run's time a frame: each scene's average and worst frame (counters
// sNN_avg_us and sNN_worst_us). A frame is one run_frame, drawing to the step after presenting;
// the drawing a scene throws away when it ends mid-frame counts to it, but only presented frames
// are counted.
void BM_ShowWhole(benchmark::State& state) {
    Prepared& p = prepared();
    const gfx::Strips strips(int(state.range(0)));
    show::Stage stage = p.stage(strips);
    const std::vector<std::uint16_t> syncs = sync_ticks();
    if (syncs.size() != 14) {
        state.SkipWithError("no sync plan beside the soundtrack");
        return;
    }
    using Clock = std::chrono::steady_clock;
    std::uint32_t frames = 0;
    std::array<double, show::kLastScene + 1> total{}, worst{};
    std::array<std::uint32_t, show::kLastScene + 1> shown{};
    for (auto _ : state) {
        p.sync_count = 0;
        p.sync_tick = 0;
        show::Timeline tl;
        ShowClock clock(p, syncs);
        clock.end_at(std::uint16_t(syncs.back() + 700));
        for (;;) {
            const int scene = tl.scene;
            const Clock::time_point start = Clock::now();
            const show::FrameResult result = show::run_frame(stage, tl, clock);
            const double us =
                std::chrono::duration<double, std::micro>(Clock::now() - start).count();
            total[scene] += us;
            worst[scene] = std::max(worst[scene], us);
            if (result != show::FrameResult::kSceneEnded) ++shown[scene];
            if (result == show::FrameResult::kEsc) break;
        }
        frames += clock.frames;
    }
    state.counters["frames"] = double(frames) / double(state.iterations());
    state.counters["per_frame"] = benchmark::Counter(
        double(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
    for (int n = show::kFirstScene; n <= show::kLastScene; ++n) {
        char name[32];
        std::snprintf(name, sizeof name, "s%02d_avg_us", n);
        state.counters[name] = shown[n] ? total[n] / shown[n] : 0;
        std::snprintf(name, sizeof name, "s%02d_worst_us", n);
        state.counters[name] = worst[n];
    }
}
// Argument 0: the threads the frames' strips are spread over (1: the show on one core).
BENCHMARK(BM_ShowWhole)
    ->Arg(1)
    ->Arg(2)
    ->Arg(4)
    ->Arg(8)
    ->Iterations(1)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// A seek from the show's start to a tick, on the soundtrack's sync ticks but without the music
// itself (BM_Seek_Music times that): the run without drawing, then the frames drawn again. The
// ticks: the end of the sunrise's fade (the whole sunrise drawn again), the middle of the photo
// wall, the end of the pulsing grid, and the first and the last tick of a 20-second outro.
void BM_Seek(benchmark::State& state) {
    Prepared& p = prepared();
    show::Stage stage = p.stage();
    const std::vector<std::uint16_t> syncs = sync_ticks();
    if (syncs.size() != 14) {
        state.SkipWithError("no sync plan beside the soundtrack");
        return;
    }
    const std::uint32_t tick = std::uint32_t(state.range(0));
    show::SeekResult result;
    for (auto _ : state) {
        p.sync_count = 0;
        p.sync_tick = 0;
        show::Timeline tl;
        ShowClock clock(p, syncs);
        clock.end_at(0xFFFF);
        result = show::seek(stage, tl, clock, show::SeekTarget::at_tick(tick));
        if (result.end != show::SeekEnd::kReached) state.SkipWithError("not reached");
    }
    state.counters["frames"] = result.frames;
    state.counters["drawn"] = result.drawn;
}
BENCHMARK(BM_Seek)
    ->Arg(1120)
    ->Arg(3600)
    ->Arg(13440)
    ->Arg(13441)
    ->Arg(14841)
    ->Unit(benchmark::kMillisecond)
    ->UseRealTime();

// The music a seek plays on its way: the soundtrack from its start up to the last tick of a
// 20-second outro (212 s of song), each tracker tick mixed as the headless run mixes it.
void BM_Seek_Music(benchmark::State& state) {
    std::ifstream in(std::string(SUNRISE_DATA_DIR) + "/tortilla.xm", std::ios::binary);
    const std::vector<std::uint8_t> module((std::istreambuf_iterator<char>(in)), {});
    host::TickSequencer sequencer;
    if (module.empty() || !sequencer.load(module)) {
        state.SkipWithError("no soundtrack");
        return;
    }
    const std::uint64_t frames_to_play = std::uint64_t(14842) * 17045 * 44100 / 1193182;
    for (auto _ : state) {
        sequencer.start();
        for (std::uint64_t frames = 0; frames < frames_to_play;)
            frames += sequencer.next_tick().samples.size() / 2;
    }
}
BENCHMARK(BM_Seek_Music)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace
