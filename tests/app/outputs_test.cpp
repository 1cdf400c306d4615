// What the program writes as a user asks for it: never onto a file it reads, never two outputs on
// one file, nothing half-written under any name when a write fails or a limit ends the program.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <map>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_program;
using testing_support::RunResult;

// A copy of the data folder and a module of the user's own (named as a capture may be), in a
// folder of the test's own.
class Outputs : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing_support::make_temp_dir("sunrise-outputs");
        ASSERT_FALSE(dir_.empty());
        fs::create_directories(dir_ / "data");
        for (const auto& entry : fs::directory_iterator(SUNRISE_DATA_DIR))
            if (entry.is_regular_file())
                fs::copy_file(entry.path(), dir_ / "data" / entry.path().filename());
        fs::copy_file(dir_ / "data" / "tortilla.xm", dir_ / "own.mkv");
        show_ = "PROGRAM --raw-console --data '" + (dir_ / "data").string() + "' ";
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const std::string& name) const { return (dir_ / name).string(); }
    // Every file under the folder, with its bytes.
    std::map<std::string, std::vector<std::uint8_t>> contents() const {
        std::map<std::string, std::vector<std::uint8_t>> all;
        for (const auto& entry : fs::recursive_directory_iterator(dir_))
            all[fs::relative(entry.path(), dir_).string()] =
                entry.is_regular_file() ? testing_support::read_file(entry.path())
                                        : std::vector<std::uint8_t>{};
        return all;
    }
    fs::path dir_;
    std::string show_;
};

// Each output option with each file the show reads as its target: the module of the data folder,
// a picture, the font and a --module file (played in place of the first, which the run then does
// not read). Each is refused (a target that is a file the show reads, or no folder where one is
// asked for) and leaves every file as it was.
TEST_F(Outputs, NoOutputOptionWritesOntoAFileTheShowReads) {
    const std::vector<std::string> inputs = {path("data/tortilla.xm"), path("data/p1.bmp"),
                                             path("data/fnt_a.bmp"), path("own.mkv")};
    struct Output {
        std::string option, run;
    };
    const Output outputs[] = {
        {"--record", "--auto --record-scale 1 --ticks 5"},
        {"--wav", "--headless --auto --ticks 5"},
        {"--scene-log", "--headless --auto --ticks 5"},
        {"--frames", "--headless --auto --ticks 5"},
        {"--dump-assets", "--headless"},
    };
    const auto before = contents();
    for (const Output& o : outputs)
        for (const std::string& input : inputs) {
            const std::string module =
                input == path("own.mkv") ? " --module '" + input + "'" : std::string();
            const std::string line = show_ + o.run + module + " " + o.option + " '" + input + "'";
            const RunResult r = run_program(line, 20);
            EXPECT_TRUE(r.exit_code == 1 || r.exit_code == 2) << line << "\n" << r.err;
            const auto after = contents();
            std::string changed;
            for (const auto& [name, bytes] : after)
                if (!before.contains(name) || before.at(name) != bytes) changed += " " + name;
            for (const auto& [name, bytes] : before)
                if (!after.contains(name)) changed += " -" + name;
            EXPECT_EQ(changed, "") << line << "\n" << r.out << r.err;
        }
    // The line that says so: for a file read before the output is made, and for the module, read
    // after it (the run's outputs are checked then, before the video set-up).
    RunResult r = run_program(
        show_ + "--headless --auto --ticks 5 --scene-log '" + path("data/p1.bmp") + "'", 20);
    EXPECT_EQ(r.err,
              "sunrise: cannot write " + path("data/p1.bmp") + ": it is a file the show reads\n");
    r = run_program(show_ + "--auto --record-scale 1 --ticks 5 --module '" + path("own.mkv") +
                        "' --record '" + path("own.mkv") + "'",
                    20);
    EXPECT_TRUE(testing_support::ends_with(
        r.out, "    \xFE Cannot write " + path("own.mkv") + ": it is a file the show reads\r\n"))
        << r.out;
}

// Two outputs on one name: one would be lost, so the run is refused before anything is written.
TEST_F(Outputs, TwoOutputsOnOneNameAreRefused) {
    const std::string same = std::string(1, '\'') + path("same.mkv") + "'";
    const std::string lines[] = {
        "--auto --record " + same + " --wav " + same,
        "--auto --record " + same + " --scene-log " + same,
        "--headless --auto --wav " + same + " --scene-log " + same,
        "--headless --auto --frames " + same + " --scene-log " + same,
    };
    const auto before = contents();
    for (const std::string& args : lines) {
        const RunResult r = run_program(show_ + args + " --ticks 5", 10);
        EXPECT_EQ(r.exit_code, 2) << args;
        EXPECT_NE(r.err.find("name the same file"), std::string::npos) << r.err;
        EXPECT_TRUE(contents() == before) << args;
    }
}

// A frame folder that holds frames of an earlier run would end up with both runs' frames mixed:
// refused, the old frames as they were.
TEST_F(Outputs, AFrameFolderThatHoldsFramesIsRefused) {
    fs::create_directories(dir_ / "frames");
    std::ofstream(path("frames/frame_000007.png")) << "an earlier frame";
    const RunResult r =
        run_program(show_ + "--headless --auto --ticks 3 --frames '" + path("frames") + "'", 10);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "sunrise: cannot write frames to " + path("frames") +
                         ": it holds frames already (frame_000007.png); empty it or choose "
                         "another folder\n");
    EXPECT_EQ(testing_support::slurp(path("frames/frame_000007.png")), "an earlier frame");
    EXPECT_EQ(std::distance(fs::directory_iterator(dir_ / "frames"), fs::directory_iterator{}), 1);
}

// A file-size limit stands in for a full disk. With its signal ignored a write fails: the line
// is the program's own (libpng says nothing of it), and no part of the file is left under any
// name. With its signal at its default, the signal ends the program, which leaves no temporary
// file either.
TEST_F(Outputs, AWriteThatFailsLeavesNothingHalfWritten) {
    struct Case {
        const char* what;
        std::string line;
        int code;
        std::string err;
    };
    const std::string frames = path("frames"), log = path("scenes.csv");
    const Case cases[] = {
        {"frames on a full disk",
         "trap '' XFSZ; ulimit -f 20; " + show_ + "--headless --auto --ticks 3 --frames '" +
             frames + "'",
         1, "sunrise: cannot write " + frames + "/frame_000000.png: file too large\n"},
        {"the scene log on a full disk",
         "trap '' XFSZ; ulimit -f 100; " + show_ + "--headless --auto --ticks 14300 --scene-log '" +
             log + "'",
         1, "sunrise: cannot write " + log + ": file too large\n"},
        {"frames and a file-size limit's signal",
         "ulimit -f 20; " + show_ + "--headless --auto --ticks 3 --frames '" + frames + "'",
         128 + SIGXFSZ, ""},
    };
    for (const Case& c : cases) {
        const RunResult r = run_program(c.line, 20);
        EXPECT_EQ(r.exit_code, c.code) << c.what << "\n" << r.err;
        if (!c.err.empty()) {
            EXPECT_EQ(r.err, c.err) << c.what;
        }
        EXPECT_FALSE(fs::exists(log)) << c.what;
        if (fs::exists(frames)) {
            EXPECT_TRUE(fs::is_empty(frames)) << c.what;
        }
        std::vector<std::string> left;
        for (const auto& entry : fs::directory_iterator(dir_))
            if (entry.path().filename().string().find(".part") != std::string::npos)
                left.push_back(entry.path().filename());
        EXPECT_TRUE(left.empty()) << c.what << ": " << testing::PrintToString(left);
        fs::remove_all(frames);
    }
}

// A link planted at a name the program might take for a temporary file is never written
// through: the file it points to stays as it was.
TEST_F(Outputs, ALinkAtATemporaryNameIsNotFollowed) {
    fs::create_directories(dir_ / "frames");
    std::ofstream(path("victim")) << "keep";
    fs::create_symlink(path("victim"), dir_ / "frames" / "frame_000000.png.part");
    const RunResult r =
        run_program(show_ + "--headless --auto --ticks 2 --frames '" + path("frames") + "'", 10);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(testing_support::slurp(path("victim")), "keep");
    EXPECT_TRUE(fs::is_regular_file(fs::symlink_status(dir_ / "frames" / "frame_000000.png")));
}

}  // namespace
