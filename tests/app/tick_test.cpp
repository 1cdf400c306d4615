// --tick T as a user runs it with the generated soundtrack: the run starts with the frame and the
// scene-log line a headless run from the start has at T, in every scene, and refuses what it
// cannot do.
#include <gtest/gtest.h>

#include <algorithm>
#include <atomic>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <thread>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_program;
using testing_support::RunResult;

const std::string kShow = "PROGRAM --headless --auto --data '" SUNRISE_DATA_DIR "' ";

std::vector<std::string> lines_of(const fs::path& path) {
    std::vector<std::string> lines;
    std::ifstream in(path);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    return lines;
}

std::string frame_name(int tick) {
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", tick);
    return name;
}

// One tick to check: the frame of a run from the start (kept alone, with frame 0) and its log
// lines there and at the next two ticks, against the same of a run that starts at the tick.
struct Check {
    int scene;
    int tick;
    std::string what;
};

std::string compare(const Check& c, const fs::path& dir) {
    const std::string t = std::to_string(c.tick);
    const fs::path full = dir / ("full_" + t), seek = dir / ("seek_" + t);
    RunResult r =
        run_program(kShow + "--ticks " + std::to_string(c.tick + 3) + " --frames '" +
                    full.string() + "' --frames-every " + std::to_string(std::max(c.tick, 1)) +
                    " --scene-log '" + full.string() + ".csv'");
    if (r.exit_code != 0) return "the run from the start failed: " + r.err;
    r = run_program(kShow + "--tick " + t + " --ticks " + std::to_string(c.tick + 3) +
                    " --frames '" + seek.string() + "' --scene-log '" + seek.string() + ".csv'");
    if (r.exit_code != 0) return "--tick " + t + " failed: " + r.err;
    const auto expected = testing_support::read_file(full / frame_name(c.tick));
    if (expected.empty()) return "no frame " + t + " from the start";
    if (testing_support::read_file(seek / frame_name(c.tick)) != expected)
        return "the frame of tick " + t + " differs";
    const std::vector<std::string> from_start = lines_of(full.string() + ".csv");
    const std::vector<std::string> from_tick = lines_of(seek.string() + ".csv");
    // The header, then one line a frame numbered from the tick.
    if (from_tick.size() != 4)
        return "the log from --tick has " + std::to_string(from_tick.size()) + " lines";
    for (std::size_t i = 1; i < from_tick.size(); ++i)
        if (from_tick[i] != from_start.at(std::size_t(c.tick) + i))
            return "log line '" + from_tick[i] + "' for '" +
                   from_start.at(std::size_t(c.tick) + i) + "'";
    return {};
}

// Every scene at its first tick and inside it; the scenes whose pictures feed on their own earlier
// frames (the sunrise, the spinning tiles' leftovers, the last scene's fading) late in them too.
TEST(StartTick, EveryScenesTicksStartAsInTheRunFromTheStart) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-tick");
    ASSERT_FALSE(dir.empty());
    const RunResult whole =
        run_program(kShow + "--ticks 14842 --scene-log '" + (dir / "all.csv").string() + "'");
    ASSERT_EQ(whole.exit_code, 0) << whole.err;
    std::map<int, std::pair<int, int>> spans;  // scene: first and last tick
    for (const std::string& line : lines_of(dir / "all.csv")) {
        int frame = 0, tick = 0, scene = 0;
        if (std::sscanf(line.c_str(), "%d,%d,%d", &frame, &tick, &scene) != 3) continue;
        auto [it, added] = spans.try_emplace(scene, tick, tick);
        it->second.second = tick;
    }
    ASSERT_EQ(spans.size(), 20u);
    std::vector<Check> checks;
    for (const auto& [scene, span] : spans) {
        const auto [first, last] = span;
        checks.push_back({scene, first, "first"});
        checks.push_back({scene, (first + last) / 2, "inside"});
        if (scene == 1 || scene == 11 || scene == 13 || scene == 20)
            checks.push_back({scene, last - 3, "late"});
    }
    // The runs take a second or less each; a few side by side.
    std::vector<std::string> failures(checks.size());
    std::atomic<std::size_t> next{0};
    std::vector<std::thread> workers;
    for (int w = 0; w < 6; ++w)
        workers.emplace_back([&] {
            for (std::size_t i; (i = next++) < checks.size();)
                failures[i] = compare(checks[i], dir);
        });
    for (std::thread& w : workers) w.join();
    for (std::size_t i = 0; i < checks.size(); ++i)
        EXPECT_EQ(failures[i], "")
            << "scene " << checks[i].scene << " " << checks[i].what << ", tick " << checks[i].tick;
    fs::remove_all(dir);
}

TEST(StartTick, ATickPastTheShowsEndIsRefused) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-tick");
    ASSERT_FALSE(dir.empty());
    struct Case {
        std::string args;
        std::string says;
    };
    // The last scene begins at tick 13441 and a run of it lasts 20 seconds unless --outro says
    // otherwise: 1401 ticks, the last of them 14841.
    const Case cases[] = {
        {"--tick 14842",
         "sunrise: the show ends at tick 14841, 20 s into its last scene: it never reaches --tick "
         "14842"},
        {"--benchmark --outro 1 --tick 13600",
         "sunrise: the show ends at tick 13511, 1 s into its last scene: it never reaches --tick "
         "13600"},
        {"--record '" + (dir / "late.mkv").string() + "' --outro 1 --tick 13600",
         "sunrise: the show ends at tick 13511, 1 s into its last scene: it never reaches --tick "
         "13600; nothing written to " +
             (dir / "late.mkv").string()},
    };
    for (const Case& c : cases) {
        const RunResult r = run_program(kShow + c.args);
        EXPECT_EQ(r.exit_code, 1) << c.args;
        EXPECT_EQ(r.err, c.says + "\n") << c.args;
    }
    EXPECT_TRUE(fs::is_empty(dir)) << "a capture refused leaves nothing";
    // The last tick is still a moment of the show.
    const RunResult r = run_program(kShow + "--tick 14841 --ticks 14842 --scene-log '" +
                                    (dir / "l.csv").string() + "'");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    const std::vector<std::string> log = lines_of(dir / "l.csv");
    ASSERT_EQ(log.size(), 2u);
    EXPECT_EQ(log[1].substr(0, 15), "14841,14841,20,");
    fs::remove_all(dir);
}

}  // namespace
