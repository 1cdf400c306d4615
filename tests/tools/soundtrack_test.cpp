// The generated soundtrack: its sync commands fall where the composer's plan says, its sample
// loops and its song loop join without a step.
#include <gtest/gtest.h>
#include <xmp.h>

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <sstream>
#include <string>
#include <vector>

#include "base/little_endian.h"
#include "formats/xm_sync.h"
#include "host/machine/clock.h"
#include "host/native/module_player.h"
#include "platform/timing.h"
#include "program_run.h"

namespace {

const std::string kModule = std::string(SUNRISE_DATA_DIR) + "/tortilla.xm";
const std::string kPlan = std::string(SUNRISE_DATA_DIR) + "/tortilla_sync.txt";

using testing_support::read_file;

struct PlannedSync {
    int number, order, row;
    double seconds;
    int tick;
};

// The table the composer printed: "sync order row seconds tick ends" lines.
std::vector<PlannedSync> printed_plan() {
    std::ifstream in(kPlan);
    std::vector<PlannedSync> plan;
    std::string line;
    bool in_table = false;
    while (std::getline(in, line)) {
        if (line.rfind("sync", 0) == 0) {
            in_table = true;
            continue;
        }
        if (line.rfind("scene", 0) == 0) break;
        if (!in_table) continue;
        std::istringstream fields(line);
        PlannedSync s{};
        if (fields >> s.number >> s.order >> s.row >> s.seconds >> s.tick) plan.push_back(s);
    }
    return plan;
}

// The composer is deterministic: a second run writes the same bytes and prints the same plan.
TEST(Soundtrack, ComposerWritesTheSameModuleEveryRun) {
    const std::filesystem::path dir = testing_support::make_temp_dir("sunrise-compose");
    ASSERT_FALSE(dir.empty());
    const testing_support::RunResult r = testing_support::run_program(
        "'" SUNRISE_BINARY_DIR "/tools/compose_music/compose_music' '" +
            (dir / "again.xm").string() + "' '" + (dir / "again.txt").string() + "'",
        20);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(read_file(dir / "again.xm") == read_file(kModule));
    EXPECT_TRUE(read_file(dir / "again.txt") == read_file(kPlan));
    std::filesystem::remove_all(dir);
}

// The build's tools under the program's rules: no output onto an input or onto another output,
// an input or an output that cannot be used said in one line (exit code 1, 2 for the command
// line), and nothing written, not even in part.
TEST(Soundtrack, ToolsNeverWriteOntoTheirInputAndSayWhatFails) {
    namespace fs = std::filesystem;
    const fs::path dir = testing_support::make_temp_dir("sunrise-tools");
    ASSERT_FALSE(dir.empty());
    const std::string render =
        "'" SUNRISE_BINARY_DIR "/tools/render_soundtrack/render_soundtrack' ";
    const std::string compose = "'" SUNRISE_BINARY_DIR "/tools/compose_music/compose_music' ";
    struct Case {
        std::string args;
        int code;
        std::string err;
    };
    const Case cases[] = {
        {render + "m.xm o.wav m.xm", 1,
         "render_soundtrack: cannot write m.xm: it is a file render_soundtrack reads"},
        {render + "m.xm m.xm p.json", 1,
         "render_soundtrack: cannot write m.xm: it is a file render_soundtrack reads"},
        {render + "m.xm o.wav ./o.wav", 2,
         "render_soundtrack: WAV and PLAN name the same file (./o.wav): one would be lost"},
        {render + "folder o.wav p.json", 1,
         "render_soundtrack: cannot read folder: it is a folder"},
        {render + "/dev/zero o.wav p.json", 1,
         "render_soundtrack: cannot read /dev/zero: not a regular file (a device)"},
        {render + "none.xm o.wav p.json", 1,
         "render_soundtrack: cannot read none.xm: no such file or directory"},
        {render + "m.xm o.wav /dev/full", 1,
         "render_soundtrack: cannot write /dev/full: not a regular file (a device), which cannot "
         "be written whole"},
        {render + "m.xm folder p.json", 1,
         "render_soundtrack: cannot write folder: it is a folder"},
        {compose + "out.xm out.xm", 2,
         "compose_music: OUTPUT.xm and PLAN.txt name the same file (out.xm): one would be lost"},
        {compose + "/dev/full", 1,
         "compose_music: cannot write /dev/full: not a regular file (a device), which cannot be "
         "written whole"},
        {compose + "folder", 1, "compose_music: cannot write folder: it is a folder"},
        {compose + "out.xm /dev/zero", 1,
         "compose_music: cannot write /dev/zero: not a regular file (a device), which cannot be "
         "written whole"},
    };
    fs::copy_file(kModule, dir / "m.xm");
    fs::create_directory(dir / "folder");
    for (const Case& c : cases) {
        SCOPED_TRACE(c.args);
        const testing_support::RunResult r =
            testing_support::run_program("cd '" + dir.string() + "' && " + c.args, 20);
        EXPECT_EQ(r.exit_code, c.code);
        EXPECT_EQ(r.err, c.err + "\n");
        EXPECT_TRUE(read_file(dir / "m.xm") == read_file(kModule)) << "the module as it was";
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            names.push_back(entry.path().filename());
        std::sort(names.begin(), names.end());
        EXPECT_EQ(names, (std::vector<std::string>{"folder", "m.xm"}));
    }
    fs::remove_all(dir);
}

// The build prints the plan only when the module it replaces was a different one: not on a fresh
// build tree, not when the module came out the same.
TEST(Soundtrack, BuildPrintsThePlanOnlyWhenTheModuleChanges) {
    const std::filesystem::path dir = testing_support::make_temp_dir("sunrise-plan");
    ASSERT_FALSE(dir.empty());
    const std::string compose = "'" SUNRISE_BINARY_DIR "/tools/compose_music/compose_music' ";
    const std::string module = (dir / "m.xm").string();  // a temporary folder: no blanks
    const std::string build = compose + "--plan-if-changed " + module;
    struct Step {
        const char* what;
        std::string line;
        bool prints_plan;
    };
    const Step steps[] = {
        {"fresh", build, false},
        {"the same module", build, false},
        {"a different module before", "echo old > " + module + " && " + build, true},
        {"asked outside the build", compose + module, true},
    };
    for (const Step& s : steps) {
        SCOPED_TRACE(s.what);
        const testing_support::RunResult r = testing_support::run_program(s.line, 20);
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_EQ(r.out.find("sync  order  row") != std::string::npos, s.prints_plan) << r.out;
        EXPECT_TRUE(read_file(dir / "m.xm") == read_file(kModule));
    }
    std::filesystem::remove_all(dir);
}

TEST(Soundtrack, PrintedPlanMatchesTheModule) {
    const auto bytes = read_file(kModule);
    const auto scan = formats::scan_xm(bytes);
    ASSERT_TRUE(scan) << kModule;
    const auto plan = printed_plan();
    ASSERT_EQ(plan.size(), 14u) << kPlan;

    // Walk the order list once: rows take speed x 2.5 / BPM seconds (the module sets no tempo).
    const int speed = base::load_le16(bytes.data() + 76);
    const int bpm = base::load_le16(bytes.data() + 78);
    const double row_seconds = speed * 2.5 / bpm;
    std::vector<PlannedSync> found;
    double t = 0;
    const auto& map = scan->map;
    for (std::size_t o = 0; o < map.orders.size(); ++o) {
        const auto& rows = map.sync_rows[map.orders[o]];
        for (std::size_t r = 0; r < rows.size(); ++r, t += row_seconds)
            if (rows[r]) {
                EXPECT_LT(o, map.restart) << "a sync command in the looping section";
                found.push_back({static_cast<int>(found.size()) + 1, int(o), int(r), t, 0});
            }
    }
    ASSERT_EQ(found.size(), plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i) {
        SCOPED_TRACE(testing::Message() << "sync " << plan[i].number);
        EXPECT_EQ(plan[i].number, found[i].number);
        EXPECT_EQ(plan[i].order, found[i].order);
        EXPECT_EQ(plan[i].row, found[i].row);
        EXPECT_NEAR(plan[i].seconds, found[i].seconds, 0.005);
    }
}

// Played headless through the music player on virtual time, with a 70 Hz tick read beside it as
// the show's timer reads it: the count climbs at exactly the printed ticks, and not again while
// the last section loops.
TEST(Soundtrack, SyncCountClimbsAtThePlannedTicks) {
    const auto bytes = read_file(kModule);
    const auto plan = printed_plan();
    ASSERT_EQ(plan.size(), 14u);
    host::use_virtual_clock(true);
    host::Clock& clock = host::clock();
    host::ModulePlayer player;
    ASSERT_EQ(player.open(false, &clock), "No sound");
    ASSERT_TRUE(player.load(bytes));
    std::atomic<std::uint32_t> count{0};
    const std::uint64_t start = clock.now();
    ASSERT_TRUE(player.start(count));
    std::vector<int> climbs;
    std::uint32_t seen = 0;
    const int ticks = 300 * 70;  // past the song's end and well into its loop
    for (int tick = 1; tick <= ticks; ++tick) {
        clock.wait_until(start + std::uint64_t(tick) * platform::kTickPeriod);
        const std::uint32_t now = count.load();
        for (; seen < now; ++seen) climbs.push_back(tick);
    }
    player.stop();
    ASSERT_EQ(climbs.size(), plan.size());
    for (std::size_t i = 0; i < plan.size(); ++i)
        EXPECT_EQ(climbs[i], plan[i].tick) << "sync " << i + 1;
}

struct LoadedModule {
    xmp_context ctx = xmp_create_context();
    ~LoadedModule() {
        xmp_release_module(ctx);
        xmp_free_context(ctx);
    }
};

// Each forward loop must continue from its last frame into its first as smoothly as the
// waveform moves inside the loop: the jump across the seam is no larger than the largest step
// within the loop, and the slope carries on.
TEST(Soundtrack, SampleLoopsJoinWithoutAStep) {
    auto bytes = read_file(kModule);
    LoadedModule m;
    ASSERT_EQ(xmp_load_module_from_memory(m.ctx, bytes.data(), long(bytes.size())), 0);
    xmp_module_info info;
    xmp_get_module_info(m.ctx, &info);
    int looped = 0;
    for (int i = 0; i < info.mod->smp; ++i) {
        const xmp_sample& s = info.mod->xxs[i];
        if (!(s.flg & XMP_SAMPLE_LOOP)) continue;
        ASSERT_TRUE(s.flg & XMP_SAMPLE_16BIT) << s.name;
        ++looped;
        const auto* d = reinterpret_cast<const std::int16_t*>(s.data);
        int max_step = 0, max_curve = 0;
        for (int k = s.lps + 1; k < s.lpe; ++k)
            max_step = std::max(max_step, std::abs(d[k] - d[k - 1]));
        for (int k = s.lps + 2; k < s.lpe; ++k)
            max_curve = std::max(max_curve, std::abs(d[k] - 2 * d[k - 1] + d[k - 2]));
        SCOPED_TRACE(s.name);
        EXPECT_LE(std::abs(d[s.lps] - d[s.lpe - 1]), max_step);
        EXPECT_LE(std::abs(d[s.lps] - 2 * d[s.lpe - 1] + d[s.lpe - 2]), max_curve + 2);
        EXPECT_LE(std::abs(d[s.lps + 1] - 2 * d[s.lps] + d[s.lpe - 1]), max_curve + 2);
    }
    EXPECT_GT(looped, 0);
}

// Where the song goes back to its restart position the output has no step: the largest
// sample-to-sample change near the seam is within what the looping section does anyway, and
// the level on both sides is alike.
TEST(Soundtrack, SongLoopHasNoSeam) {
    const auto bytes = read_file(kModule);
    host::TickSequencer seq;
    ASSERT_TRUE(seq.load(bytes));
    ASSERT_TRUE(seq.start());
    const int restart = seq.sync_map().restart;
    const int last = int(seq.sync_map().orders.size()) - 1;
    std::vector<std::int16_t> pcm;
    std::size_t loop_begin = 0, seam = 0;
    int previous = -1;
    while (seam == 0 || pcm.size() < seam + 2 * 44100 * 2) {
        const auto tick = seq.next_tick();
        if (tick.position == restart && previous != restart) {
            if (previous == last)
                seam = pcm.size();
            else if (loop_begin == 0)
                loop_begin = pcm.size();
        }
        previous = tick.position;
        pcm.insert(pcm.end(), tick.samples.begin(), tick.samples.end());
        ASSERT_LT(pcm.size(), std::size_t(400) * 44100 * 2) << "the song never loops";
    }
    ASSERT_GT(loop_begin, 0u);
    auto max_step = [&](std::size_t from, std::size_t to) {
        int m = 0;
        for (std::size_t i = from + 2; i < to; ++i) m = std::max(m, std::abs(pcm[i] - pcm[i - 2]));
        return m;
    };
    auto rms = [&](std::size_t from, std::size_t to) {
        double s = 0;
        for (std::size_t i = from; i < to; ++i) s += double(pcm[i]) * pcm[i];
        return std::sqrt(s / double(to - from));
    };
    const std::size_t near = 44100 / 50 * 2;  // 20 ms of stereo samples
    EXPECT_LE(max_step(seam - near, seam + near), max_step(loop_begin, seam));
    const std::size_t half = 44100 / 2 * 2;
    const double before = rms(seam - half, seam), after = rms(seam, seam + half);
    EXPECT_LT(std::abs(20 * std::log10(after / before)), 6.0) << before << " " << after;
}

}  // namespace
