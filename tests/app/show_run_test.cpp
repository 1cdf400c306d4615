// The whole show as a headless run plays it with the generated soundtrack: the scenes in order,
// each ending on its sync command or after its ticks, and chosen frames of every scene pinned by
// their digests.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "png_read.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

struct LogLine {
    int frame, tick, scene;
    unsigned sync_count, sync_tick;
    int order, row;
};

// The scene that follows scene 20 never comes: the run ends at this tick, in scene 20.
constexpr int kTicks = 14300;
constexpr int kFramesEvery = 50;

// One run for the whole suite: its scene log and every 50th frame.
class ShowRun : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        log_.clear();
        dir_ = testing_support::make_temp_dir("sunrise-show");
        ASSERT_FALSE(dir_.empty());
        result_ = testing_support::run_program(
            "PROGRAM --headless --auto --data '" SUNRISE_DATA_DIR "' --ticks " +
                std::to_string(kTicks) + " --scene-log '" + (dir_ / "scenes.csv").string() +
                "' --frames '" + (dir_ / "frames").string() + "' --frames-every " +
                std::to_string(kFramesEvery),
            30);
        std::ifstream in(dir_ / "scenes.csv");
        std::string line;
        std::getline(in, header_);
        while (std::getline(in, line)) {
            LogLine l{};
            char c;
            std::istringstream s(line);
            s >> l.frame >> c >> l.tick >> c >> l.scene >> c >> l.sync_count >> c >> l.sync_tick >>
                c >> l.order >> c >> l.row;
            log_.push_back(l);
        }
    }
    static void TearDownTestSuite() { fs::remove_all(dir_); }

    // The first and last log lines of a scene.
    static std::pair<const LogLine*, const LogLine*> span(int scene) {
        const LogLine *first = nullptr, *last = nullptr;
        for (const LogLine& l : log_)
            if (l.scene == scene) {
                if (!first) first = &l;
                last = &l;
            }
        return {first, last};
    }

    static inline fs::path dir_;
    static inline testing_support::RunResult result_;
    static inline std::string header_;
    static inline std::vector<LogLine> log_;
};

TEST_F(ShowRun, EndsAtTheTickLimitInTheLastSceneWithTheRateLine) {
    EXPECT_EQ(result_.exit_code, 0) << result_.err;
    EXPECT_NE(result_.out.find("\n    \xE2\x96\xA0 FPS: 70\n"), std::string::npos) << result_.out;
    ASSERT_FALSE(log_.empty());
    EXPECT_EQ(log_.back().scene, 20);
}

TEST_F(ShowRun, LogsEveryFrameAndDrawsFrameNAtTickN) {
    EXPECT_EQ(header_, "frame,tick,scene,sync_count,sync_tick,order,row");
    // A scene that ends mid-frame hands the same tick to the next scene's first frame, so every
    // tick up to the limit has its frame.
    ASSERT_EQ(log_.size(), std::size_t(kTicks));
    for (std::size_t i = 0; i < log_.size(); ++i) {
        EXPECT_EQ(log_[i].frame, int(i));
        EXPECT_EQ(log_[i].tick, int(i));
    }
}

TEST_F(ShowRun, ScenesFollowInOrderEachStartingWhereTheLastEnds) {
    int scene = 1;
    for (const LogLine& l : log_) {
        if (l.scene != scene) {
            EXPECT_EQ(l.scene, scene + 1) << "at frame " << l.frame;
            scene = l.scene;
        }
    }
    EXPECT_EQ(scene, 20);
}

TEST_F(ShowRun, MusicBoundScenesEndOnTheirSyncCount) {
    // After scene 1 has put the count back to 0, scene S ends once it reaches its value.
    const std::map<int, unsigned> ends_at = {{4, 3},  {6, 5},   {8, 6},   {10, 7}, {12, 8},
                                             {14, 9}, {16, 10}, {17, 11}, {19, 12}};
    for (const auto& [scene, count] : ends_at) {
        const auto [first, last] = span(scene);
        ASSERT_TRUE(first && last) << scene;
        const auto next = span(scene + 1).first;
        ASSERT_TRUE(next) << scene;
        for (const LogLine* l = first; l < last; ++l)
            EXPECT_LT(l->sync_count, count) << "scene " << scene << " frame " << l->frame;
        EXPECT_GE(next->sync_count, count) << "scene " << scene + 1;
    }
}

TEST_F(ShowRun, TimedTransitionsLastTheirTicks) {
    // Frames presented per transition at one frame a tick.
    const std::map<int, int> lengths = {{2, 32},   {5, 193},  {7, 193},  {9, 193},
                                        {11, 112}, {13, 112}, {15, 193}, {18, 129}};
    for (const auto& [scene, frames] : lengths) {
        const auto [first, last] = span(scene);
        ASSERT_TRUE(first && last) << scene;
        EXPECT_EQ(last->frame - first->frame + 1, frames) << "scene " << scene;
    }
    // Scene 3's wipe runs from edge 576 to below -64 at 1.25 columns a tick.
    const auto [first, last] = span(3);
    EXPECT_EQ(last->frame - first->frame + 1, 513);
}

TEST_F(ShowRun, TheSunGrowsForAsLongAsItsSizeTakesAfterTheSecondSync) {
    int second_sync = -1;
    for (const LogLine& l : log_)
        if (l.scene == 1 && l.sync_count >= 2) {
            second_sync = l.tick;
            break;
        }
    ASSERT_GE(second_sync, 0);
    const int grown = span(2).first->tick - second_sync;
    // z = S8[t] / 4 + 384 - 2e falls to 32: e between 176 - 16 and 176 + 16.
    EXPECT_GE(grown, 160);
    EXPECT_LE(grown, 193);
}

// --scene N: the first frames after the fast-forward are the run's own at the same ticks, for the
// scene that fades from the sunrise's carried picture and the last scene, which draws over
// what the pulsing grid left in the frame.
TEST_F(ShowRun, AFastForwardedSceneBeginsAsInTheRunFromTheStart) {
    const std::string show = "PROGRAM --headless --auto --data '" SUNRISE_DATA_DIR "' ";
    for (int scene : {2, 20}) {
        const LogLine* first = span(scene).first;
        ASSERT_TRUE(first) << scene;
        const int start = first->tick;
        const fs::path full = dir_ / ("from_start_" + std::to_string(scene));
        const fs::path seek = dir_ / ("seek_" + std::to_string(scene));
        // From the start, only frame 0 and the scene's first are kept.
        testing_support::RunResult r = testing_support::run_program(
            show + "--ticks " + std::to_string(start + 1) + " --frames '" + full.string() +
                "' --frames-every " + std::to_string(start),
            30);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        r = testing_support::run_program(show + "--scene " + std::to_string(scene) + " --ticks " +
                                             std::to_string(start + 2) + " --frames '" +
                                             seek.string() + "'",
                                         30);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", start);
        const auto expected = testing_support::read_file(full / name);
        ASSERT_FALSE(expected.empty()) << name;
        EXPECT_TRUE(testing_support::read_file(seek / name) == expected) << "scene " << scene;
        // The next frame is where the fast-forward's numbering goes on.
        std::snprintf(name, sizeof name, "frame_%06d.png", start + 1);
        EXPECT_TRUE(fs::exists(seek / name)) << name;
    }
}

// The digest of the pixels of each frame in tests/golden/show_frames.sha256, one line a frame:
// "DIGEST  frame_NNNNNN". SUNRISE_UPDATE_GOLDEN=1 rewrites the file from this run (after a
// deliberate change to the data files or the scenes; look at the frames first).
TEST_F(ShowRun, ChosenFramesOfEverySceneKeepTheirDigests) {
    const fs::path golden = fs::path(SUNRISE_SOURCE_DIR) / "tests/golden/show_frames.sha256";
    // Every scene's own first frame, from a run that starts there (a run from the start that
    // keeps it gives the same picture: AFastForwardedSceneBeginsAsInTheRunFromTheStart), all
    // at once; and, of the run's kept frames, the one nearest the middle of the scene, if it
    // has one.
    std::string line = "pids=";
    for (int scene = 2; scene <= 20; ++scene)
        line += "; PROGRAM --headless --auto --data '" SUNRISE_DATA_DIR "' --scene " +
                std::to_string(scene) + " --ticks " + std::to_string(span(scene).first->tick + 1) +
                " --frames '" + (dir_ / ("first_" + std::to_string(scene))).string() +
                "' & pids=\"$pids $!\"";
    const testing_support::RunResult r =
        testing_support::run_program(line + "; for p in $pids; do wait $p || exit 1; done", 30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    std::map<std::string, std::string> digests;
    auto pin = [&](const fs::path& file, int frame, int scene) {
        ASSERT_EQ(log_[std::size_t(frame)].scene, scene) << file;
        const auto picture = testing_support::read_png(file.string());
        ASSERT_TRUE(picture) << file;
        EXPECT_EQ(picture->width, 320);
        EXPECT_EQ(picture->height, 200);
        digests[file.stem().string()] = testing_support::sha256_hex(picture->rgb);
    };
    for (int scene = 1; scene <= 20; ++scene) {
        const auto [first, last] = span(scene);
        ASSERT_TRUE(first) << scene;
        char name[32];
        std::snprintf(name, sizeof name, "frame_%06d.png", first->frame);
        pin(scene == 1 ? dir_ / "frames" / name : dir_ / ("first_" + std::to_string(scene)) / name,
            first->frame, scene);
        const int middle = (first->frame + last->frame) / 2;
        const int kept = (middle + kFramesEvery / 2) / kFramesEvery * kFramesEvery;
        const int inside = std::clamp(kept, first->frame, last->frame);
        if (inside % kFramesEvery != 0 || inside == first->frame) continue;
        std::snprintf(name, sizeof name, "frame_%06d.png", inside);
        pin(dir_ / "frames" / name, inside, scene);
    }
    if (const char* update = std::getenv("SUNRISE_UPDATE_GOLDEN"); update && *update == '1') {
        std::ofstream out(golden);
        for (const auto& [name, digest] : digests) out << digest << "  " << name << "\n";
        GTEST_SKIP() << "rewrote " << golden;
    }
    std::ifstream in(golden);
    ASSERT_TRUE(in) << golden << " is missing: run with SUNRISE_UPDATE_GOLDEN=1";
    std::map<std::string, std::string> expected;
    for (std::string digest, name; in >> digest >> name;) expected[name] = digest;
    EXPECT_EQ(digests, expected);
}

// The frames' strips spread over threads change no byte: a run on four threads keeps every frame
// of the run on one.
TEST_F(ShowRun, FourThreadsDrawTheFramesOfOne) {
    const fs::path frames = dir_ / "frames_on_four";
    const testing_support::RunResult r = testing_support::run_program(
        "PROGRAM --headless --auto --threads 4 --data '" SUNRISE_DATA_DIR "' --ticks " +
            std::to_string(kTicks) + " --frames '" + frames.string() + "' --frames-every " +
            std::to_string(kFramesEvery),
        30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    int compared = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir_ / "frames")) {
        const auto one = testing_support::read_png(e.path().string());
        const auto four = testing_support::read_png((frames / e.path().filename()).string());
        ASSERT_TRUE(one && four) << e.path().filename();
        ASSERT_EQ(four->rgb, one->rgb) << e.path().filename();
        ++compared;
    }
    EXPECT_EQ(compared, (kTicks + kFramesEvery - 1) / kFramesEvery);
}

}  // namespace
