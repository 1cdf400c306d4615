// --scene as a user runs it, on a module whose sync commands come quickly: the photo wall's
// successor entered while the echo ring turns shows what a run from the start shows there.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "xm_writer/xm_writer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_program;
using testing_support::RunResult;

// Sync commands at these rows (rows of 0.12 s, 16 to a pattern): the sun grows after the
// second, the kaleidoscope ends on the fifth, the photo wall on the seventh, whose row is
// chosen so that scene 7 begins in the middle of the echo ring's eight turning ticks.
const std::vector<int> kSyncRows = {2, 4, 40, 48, 104, 136, 152};

// A module with sync commands at these rows (of 0.12 s, 16 to a pattern), whose last pattern,
// without any, repeats.
std::vector<std::uint8_t> module_with_syncs_at(const std::vector<int>& rows) {
    xm_writer::XmModule m;
    m.channels = 1;
    m.speed = 6;
    m.bpm = 125;
    const int patterns = rows.back() / 16 + 2;
    for (int p = 0; p < patterns; ++p) {
        m.patterns.emplace_back(16, 1);
        m.orders.push_back(std::uint8_t(p));
    }
    for (int row : rows) m.patterns[std::size_t(row / 16)].at(row % 16, 0) = {0, 0, 0, 14, 0xF0};
    m.restart_position = std::uint16_t(patterns - 1);
    return xm_writer::write_xm(m);
}

// The module as a file in `dir`.
std::string write_module(const fs::path& dir, const std::vector<int>& rows,
                         const char* name = "quick.xm") {
    const std::string path = (dir / name).string();
    const std::vector<std::uint8_t> bytes = module_with_syncs_at(rows);
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    return path;
}

std::string write_quick_module(const fs::path& dir) {
    return write_module(dir, kSyncRows);
}

struct LogLine {
    int frame, tick, scene;
    std::string rest;  // sync_count,sync_tick,order,row
};

std::vector<LogLine> read_log(const fs::path& path) {
    std::vector<LogLine> lines;
    std::ifstream in(path);
    std::string line;
    std::getline(in, line);  // the header
    while (std::getline(in, line)) {
        LogLine l{};
        char comma;
        std::istringstream s(line);
        s >> l.frame >> comma >> l.tick >> comma >> l.scene >> comma;
        std::getline(s, l.rest);
        lines.push_back(l);
    }
    return lines;
}

TEST(Seek, ASceneEnteredWhileTheEchoRingTurnsShowsWhatARunFromTheStartShows) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-seek");
    ASSERT_FALSE(dir.empty());
    const std::string module = write_quick_module(dir);
    const std::string show = std::string("PROGRAM --raw-console --headless --auto --data '") +
                             SUNRISE_DATA_DIR + "' --module '" + module + "' ";
    // Where scene 7 begins in a run from the start.
    RunResult r =
        run_program(show + "--ticks 1600 --scene-log '" + (dir / "full.csv").string() + "'", 20);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<LogLine> full = read_log(dir / "full.csv");
    int start = -1;
    for (const LogLine& l : full)
        if (l.scene == 7) {
            start = l.tick;
            break;
        }
    ASSERT_GT(start, 0) << "scene 7 never came";
    // Ticks with bit 3 set turn the ring; this one and its neighbours do.
    ASSERT_TRUE((start & 8) && ((start - 1) & 8) && ((start + 1) & 8)) << "scene 7 at " << start;

    // The first frame of scene 7 from the start (the only one kept besides frame 0) ...
    r = run_program(show + "--ticks " + std::to_string(start + 1) + " --frames '" +
                        (dir / "full").string() + "' --frames-every " + std::to_string(start),
                    20);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // ... and after a fast-forward, with the log of its first frames.
    r = run_program(show + "--scene 7 --ticks " + std::to_string(start + 3) + " --frames '" +
                        (dir / "seek").string() + "' --scene-log '" + (dir / "seek.csv").string() +
                        "'",
                    20);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    char name[32];
    std::snprintf(name, sizeof name, "frame_%06d.png", start);
    const auto expected = testing_support::read_file(dir / "full" / name);
    ASSERT_FALSE(expected.empty()) << name;
    EXPECT_TRUE(testing_support::read_file(dir / "seek" / name) == expected) << name;
    // Frames keep the numbers of the run from the start; ticks, syncs and the song's position
    // are the same.
    const std::vector<LogLine> seek = read_log(dir / "seek.csv");
    ASSERT_EQ(seek.size(), 3u);
    for (const LogLine& l : seek) {
        ASSERT_LT(std::size_t(l.frame), full.size());
        const LogLine& f = full[std::size_t(l.frame)];
        EXPECT_EQ(l.tick, f.tick);
        EXPECT_EQ(l.scene, f.scene);
        EXPECT_EQ(l.rest, f.rest) << "frame " << l.frame;
    }
    fs::remove_all(dir);
}

// Seven sync commands take the show to scene 7 and no further: a fast-forward past it, or a
// capture that waits for the last scene, would never end, and is refused.
TEST(Seek, AModuleThatNeverReachesTheSceneIsRefused) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-seek");
    ASSERT_FALSE(dir.empty());
    const std::string show = std::string("PROGRAM --raw-console --auto --data '") +
                             SUNRISE_DATA_DIR + "' --module '" + write_quick_module(dir) + "' ";
    struct Case {
        std::string args, says;
    };
    const Case cases[] = {
        {"--headless --scene 12", "sunrise: the module's 7 sync commands never reach scene 12"},
        {"--benchmark",
         "sunrise: the module's 7 sync commands never reach scene 20; --ticks N "
         "ends the run"},
        {"--record '" + (dir / "out.mkv").string() + "'",
         "sunrise: the module's 7 sync commands never reach scene 20; --ticks N ends the run"},
    };
    for (const Case& c : cases) {
        const RunResult r = run_program(show + c.args, 20);
        EXPECT_EQ(r.exit_code, 1) << c.args;
        EXPECT_EQ(r.err, c.says + "\n") << c.args;
    }
    // With an end of its own the run goes ahead.
    const RunResult r = run_program(show + "--benchmark --ticks 10", 20);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    fs::remove(dir / "quick.xm");
    EXPECT_TRUE(fs::is_empty(dir)) << "a capture refused leaves nothing";
    fs::remove_all(dir);
}

// Fourteen sync commands on consecutive rows: the sunrise swallows them in pairs while the sun
// grows, so the show waits in the kaleidoscope for ever. A fast-forward or a capture past it is
// refused before the show, whatever the tick limit; a tick limit at or before the start asked
// for is refused too; one the fast-forward reaches first ends it with a line.
TEST(Seek, ATargetTheShowCannotReachByItsCommandsOrItsTickLimitIsRefused) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-seek");
    ASSERT_FALSE(dir.empty());
    std::vector<int> rows;
    for (int row = 10; row < 24; ++row) rows.push_back(row);
    const std::string data =
        std::string("PROGRAM --raw-console --auto --data '") + SUNRISE_DATA_DIR + "' ";
    const std::string close = data + "--module '" + write_module(dir, rows, "close.xm") + "' ";
    const std::string out = (dir / "s.mkv").string();
    struct Case {
        std::string args;
        int code;
        std::string says;
    };
    const Case cases[] = {
        {close + "--headless --scene 5 --ticks 3000", 1,
         "sunrise: the module's 14 sync commands never reach scene 5"},
        {close + "--record '" + out + "' --record-scale 1", 1,
         "sunrise: the module's 14 sync commands never reach scene 20; --ticks N ends the run"},
        {data + "--record '" + out + "' --record-scale 1 --scene 10 --ticks 100", 2,
         "sunrise: --ticks 100 is not past the start of scene 10 (about tick 5570)"},
    };
    for (const Case& c : cases) {
        const RunResult r = run_program(c.args, 20);
        EXPECT_EQ(r.exit_code, c.code) << c.args;
        EXPECT_EQ(r.err, c.says + "\n") << c.args;
    }
    // The estimate of scene 2 is good to the sun's growth: a limit between it and the scene's
    // true start passes the check and ends the fast-forward.
    RunResult r = run_program(
        data + "--headless --ticks 1200 --scene-log '" + (dir / "log.csv").string() + "'", 20);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::vector<LogLine> log = read_log(dir / "log.csv");
    int start = 0;
    for (const LogLine& l : log)
        if (l.scene == 2 && start == 0) start = l.tick;
    ASSERT_GT(start, 1) << "scene 2 came";
    r = run_program(data + "--headless --scene 2 --ticks 1", 20);
    const std::string about = "(about tick ";
    ASSERT_NE(r.err.find(about), std::string::npos) << r.err;
    const int estimate = std::stoi(r.err.substr(r.err.find(about) + about.size()));
    ASSERT_LT(estimate + 1, start) << "the estimate is below the true start here";
    const std::string limit = std::to_string(estimate + 1);
    r = run_program(data + "--headless --scene 2 --ticks " + limit, 20);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.err, "sunrise: the show reached --ticks " + limit + " before scene 2 began\n");
    for (const char* name : {"close.xm", "log.csv"}) fs::remove(dir / name);
    EXPECT_TRUE(fs::is_empty(dir)) << "a capture refused leaves nothing";
    fs::remove_all(dir);
}

// Where the sun grows longest (its size wobbles with the tick), two commands 177 and 185 ticks
// after the second come while it still grows and start it again, though an estimate of 176
// ticks of growth says they do not: the last scene then never comes. A run that waits for it
// gives it up ten seconds after it was due, with a line.
TEST(Seek, ARunGivesUpALastSceneThatDoesNotComeWhenItWasDue) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-seek");
    ASSERT_FALSE(dir.empty());
    // Row 16 is tick 135, where the growth takes about 191 ticks.
    std::vector<int> rows = {2, 16, 37, 38};
    for (int row = 200; rows.size() < 14; row += 12) rows.push_back(row);
    const std::string show = std::string("PROGRAM --raw-console --auto --data '") +
                             SUNRISE_DATA_DIR + "' --module '" + write_module(dir, rows) + "' ";
    for (const std::string args : {"--benchmark", "--headless --scene 20"}) {
        const RunResult r = run_program(show + args, 20);
        EXPECT_EQ(r.exit_code, 1) << args;
        EXPECT_NE(r.err.find("sunrise: the show has not reached scene 20 by tick "),
                  std::string::npos)
            << args << ": " << r.err;
        EXPECT_TRUE(testing_support::ends_with(r.err, ", ten seconds after it was due\n"))
            << args << ": " << r.err;
    }
    fs::remove_all(dir);
}

}  // namespace
