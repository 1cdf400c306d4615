// The program as a user runs it: its console transcript, its exit code, its answer to signals.
#include <gtest/gtest.h>

#include <regex>
#include <string>

#include "program_run.h"

namespace {

using testing_support::ends_with;
using testing_support::run_program;
using testing_support::RunResult;

const std::string kData = std::string(" --data '") + SUNRISE_DATA_DIR + "'";

TEST(Program, ShowEndsWithTheFrameRateLine) {
    struct Case {
        std::string line;
        std::string ending;
    };
    const Case cases[] = {
        // Headless frames come one per tick: 70 frames per second whatever the run's length.
        {"PROGRAM --headless --raw-console --auto --ticks 350" + kData, "\r\n    \xFE FPS: 70\r\n"},
        {"PROGRAM --headless --raw-console --auto --ticks 40000" + kData,
         "\r\n    \xFE FPS: 70\r\n"},
        // Esc waiting before the first frame ends the show after that frame.
        {"printf '\\033' | PROGRAM --headless --raw-console --auto" + kData,
         "\r\n    \xFE FPS: 70\r\n"},
        // On a terminal the square is UTF-8 and lines end in a bare new line.
        {"PROGRAM --headless --auto --ticks 10" + kData, "\n    ■ FPS: 70\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = run_program(c.line);
        EXPECT_EQ(r.exit_code, 0) << c.line << "\n" << r.err;
        EXPECT_TRUE(ends_with(r.out, c.ending)) << c.line << "\n" << testing::PrintToString(r.out);
    }
}

TEST(Program, StartUpLogFollowsTheStartUpOrder) {
    const RunResult r = run_program("PROGRAM --headless --raw-console --auto --ticks 70" + kData);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    // The music is loaded before the video set-up; the rate line comes last, after a blank line.
    const char* markers[] = {"\xFE Sound device found: ", "\xFE Vesa init...",
                             "- Using mode: ", "\r\n\r\n    \xFE FPS: 70\r\n"};
    std::size_t at = 0;
    for (const char* marker : markers) {
        const std::size_t found = r.out.find(marker, at);
        ASSERT_NE(found, std::string::npos) << marker << " after byte " << at << " in\n"
                                            << testing::PrintToString(r.out);
        at = found + 1;
    }
    EXPECT_TRUE(ends_with(r.out, markers[3]));
}

// Shell lines that wait (ten seconds at most) until the program's console in $d/out shows a text.
std::string wait_for_console(const std::string& text) {
    return " i=0; until grep -qF '" + text +
           "' $d/out || [ $i -ge 200 ]; do sleep 0.05; i=$((i+1)); done;";
}

TEST(Program, SigtermEndsTheShowLikeEsc) {
    // The signal goes once the mode is set (the show starts right after), however slow the build.
    const RunResult r = run_program("d=$(mktemp -d); PROGRAM --headless --raw-console --auto" +
                                    kData + " >$d/out & pid=$!;" + wait_for_console("Using mode") +
                                    " sleep 0.3; kill -TERM $pid; wait $pid; rc=$?;"
                                    " cat $d/out; rm -r $d; exit $rc");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(ends_with(r.out, "\r\n    \xFE FPS: 70\r\n")) << testing::PrintToString(r.out);
}

TEST(Program, MissingDataFolder) {
    const RunResult r = run_program(
        "PROGRAM --headless --raw-console --auto --ticks 10 --data /nonexistent/sunrise");
    EXPECT_EQ(r.exit_code, 1);
    const std::string line = "    \xFE File Not Found : ";
    const std::size_t last = r.out.rfind(line);
    ASSERT_NE(last, std::string::npos) << testing::PrintToString(r.out);
    // The first file the start-up loads ends it, and nothing follows the line.
    EXPECT_EQ(r.out.find("\r\n", last), r.out.size() - 2);
    EXPECT_EQ(r.out.find("FPS"), std::string::npos);
    EXPECT_NE(
        r.err.find("sunrise: no data folder at '/nonexistent/sunrise' (choose one with --data "
                   "DIR or SUNRISE_DATA)\n"),
        std::string::npos)
        << r.err;
}

TEST(Program, InterruptDuringTheSetUpEndsAtOnce) {
    // stdin stays open without a key, so the mode menu waits; Ctrl-C there ends the program.
    const RunResult r = run_program(
        "d=$(mktemp -d); mkfifo $d/keys; PROGRAM --headless --raw-console" + kData +
        " <$d/keys >$d/out & pid=$!; exec 3>$d/keys;" + wait_for_console("Select mode: ") +
        " kill -INT $pid; wait $pid; rc=$?; exec 3>&-; cat $d/out; rm -r $d; exit $rc");
    EXPECT_EQ(r.exit_code, 130) << r.err;
    EXPECT_NE(r.out.find("Select mode: "), std::string::npos) << testing::PrintToString(r.out);
    EXPECT_EQ(r.out.find("FPS"), std::string::npos);
}

TEST(Program, BenchmarkPrintsEveryScenesFrameTimesTheRateAndTheConversion) {
    const RunResult r = run_program("PROGRAM --raw-console --benchmark --auto --ticks 140" + kData);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const std::size_t table = r.out.find("\r\nscene ");
    ASSERT_NE(table, std::string::npos) << testing::PrintToString(r.out);
    const std::string lines = r.out.substr(table);
    // The run stops at tick 140: scene 1 alone, all its frames timed.
    EXPECT_TRUE(std::regex_search(lines, std::regex("\r\n 1  sunrise +140 +[0-9.]+ +[0-9.]+\r\n")))
        << lines;
    EXPECT_TRUE(std::regex_search(lines, std::regex("\r\n20  text cloud +- +- +-\r\n")));
    EXPECT_TRUE(std::regex_search(lines, std::regex("\r\n140 frames in [0-9.]+ s: [0-9]+ frames "
                                                    "per second\r\n")));
    // Last, the conversion into the display's format (the automatic mode: 32 bits, linear).
    EXPECT_TRUE(std::regex_search(lines, std::regex("\\r\\nconversion \\(mode 410Fh, 32 bits a "
                                                    "pixel, linear frame buffer\\): [0-9.]+ ms "
                                                    "a frame\\r\\n$")))
        << lines;
}

TEST(Program, CommandLineErrorsAndHelp) {
    const RunResult help = run_program("PROGRAM --help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("usage: sunrise"), std::string::npos);

    const RunResult bad = run_program("PROGRAM --frobnicate");
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "sunrise: unknown option '--frobnicate' (try --help)\n");
}

}  // namespace
