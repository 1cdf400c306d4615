// The keys for studying the show, typed while it plays: none reaches the show, so the last
// scene's text moves with Up and Down as without them, and every frame and scene-log line is
// the same.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_program;

TEST(StudyKeys, NoneChangesWhatTheShowDrawsWhilePlaying) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-keys");
    ASSERT_FALSE(dir.empty());
    // Each key poll of a headless run takes one key of its stdin: a Down a frame, the others
    // (Tab, I, the arrows, Page Down and Up, Home, Pause) before each Down in the second run.
    const std::string down = "\x1b[B";
    const std::string others = "\ti\x1b[C\x1b[D\x1b[6~\x1b[5~\x1b[H\x1b[1~p";
    std::string downs, mixed;
    for (int i = 0; i < 30; ++i) {
        downs += down;
        mixed += others + down;
    }
    const std::string show =
        "PROGRAM --headless --auto --data '" SUNRISE_DATA_DIR "' --tick 13500 --ticks 13540 ";
    for (const auto& [name, keys] : {std::pair{"downs", downs}, std::pair{"mixed", mixed}}) {
        const fs::path out = dir / name;
        const auto r = run_program(
            show + "--frames '" + out.string() + "' --scene-log '" + out.string() + ".csv'", keys);
        ASSERT_EQ(r.exit_code, 0) << name << ": " << r.err;
    }
    EXPECT_EQ(testing_support::slurp(dir / "downs.csv"), testing_support::slurp(dir / "mixed.csv"));
    int frames = 0;
    for (const fs::directory_entry& e : fs::directory_iterator(dir / "downs")) {
        EXPECT_TRUE(testing_support::read_file(e.path()) ==
                    testing_support::read_file(dir / "mixed" / e.path().filename()))
            << e.path().filename();
        ++frames;
    }
    EXPECT_EQ(frames, 40);
    // The Downs did move the text: the last frame is not that of a run without keys.
    const auto still = run_program(show + "--frames '" + (dir / "still").string() + "'");
    ASSERT_EQ(still.exit_code, 0) << still.err;
    EXPECT_FALSE(testing_support::read_file(dir / "still" / "frame_013539.png") ==
                 testing_support::read_file(dir / "downs" / "frame_013539.png"));
    fs::remove_all(dir);
}

}  // namespace
