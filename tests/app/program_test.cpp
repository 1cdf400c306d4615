// The program as a user runs it: its console transcript, its exit code, its answer to signals.
#include <gtest/gtest.h>
#include <regex.h>

#include <filesystem>
#include <string>

#include "program_run.h"

namespace {

using testing_support::ends_with;
using testing_support::run_program;
using testing_support::RunResult;

const std::string kData = std::string(" --data '") + SUNRISE_DATA_DIR + "'";

// Whether a POSIX extended expression matches somewhere in text (std::regex is left out: its
// inlined automaton sets off GCC 12's maybe-uninitialized warnings in the sanitizer build).
bool contains_match(const std::string& text, const char* pattern) {
    regex_t expression;
    if (regcomp(&expression, pattern, REG_EXTENDED | REG_NOSUB) != 0) return false;
    const bool found = regexec(&expression, text.c_str(), 0, nullptr, 0) == 0;
    regfree(&expression);
    return found;
}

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
    // Whatever stdin holds: nothing, or bytes without end that are no keys.
    for (const char* input : {"/dev/null", "/dev/zero"}) {
        SCOPED_TRACE(input);
        // The signal goes once the mode is set (the show starts right after), however slow the
        // build; a show that ignores it is killed ten seconds later.
        const RunResult r = run_program(
            "d=$(mktemp -d); PROGRAM --headless --raw-console --auto" + kData + " <" + input +
            " >$d/out & pid=$!;" + wait_for_console("Using mode") +
            " sleep 0.3; kill -TERM $pid; i=0; while kill -0 $pid 2>/dev/null && [ $i -lt 200 ];"
            " do sleep 0.05; i=$((i+1)); done; kill -KILL $pid 2>/dev/null; wait $pid; rc=$?;"
            " cat $d/out; rm -r $d; exit $rc");
        EXPECT_EQ(r.exit_code, 0) << r.err;
        EXPECT_TRUE(ends_with(r.out, "\r\n    \xFE FPS: 70\r\n")) << testing::PrintToString(r.out);
    }
}

TEST(Program, StdinWithoutKeysKeepsTheTickLimit) {
    // Endless input that holds no key, or the start of a key that never ends: the show still
    // ends at its tick (a show that does not is killed after twenty seconds).
    const std::string show =
        "timeout -s KILL 20 PROGRAM --headless --raw-console --auto --ticks 70" + kData;
    const std::string lines[] = {
        show + " </dev/zero",
        "{ printf '\\033[1;'; yes 1 | tr -d '\\n'; } | " + show,
        "yes \"$(printf '\\033[')\" | tr -d '\\n' | " + show,
    };
    for (const std::string& line : lines) {
        const RunResult r = run_program(line);
        EXPECT_EQ(r.exit_code, 0) << line << "\n" << r.err;
        EXPECT_TRUE(ends_with(r.out, "\r\n    \xFE FPS: 70\r\n")) << line;
    }
}

TEST(Program, AMenuAnsweredByAStreamWithoutKeysTakesTheAutomaticChoice) {
    // A file of zeros is no keyboard: after a megabyte without a key the mode question counts
    // its input as ended, as at the end of a file.
    const RunResult r = run_program(
        "timeout -s KILL 20 PROGRAM --headless --raw-console --ticks 5" + kData + " </dev/zero");
    EXPECT_EQ(r.exit_code, 0) << r.err;
    EXPECT_NE(r.out.find("Select mode: \r\n      \xFE Auto setup...\r\n"), std::string::npos)
        << r.out;
    EXPECT_TRUE(ends_with(r.out, "\r\n    \xFE FPS: 70\r\n")) << r.out;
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

// On virtual time the frame-rate line says 70 however fast the frames came: a line on stderr
// says how many were drawn and how fast, so that the two are not read as contradicting.
TEST(Program, AVirtualTimeRunSaysHowFastItReallyDrew) {
    for (const std::string& run : {std::string("--headless --auto --ticks 350"),
                                   std::string("--benchmark --auto --ticks 350")}) {
        const RunResult r = run_program("PROGRAM --raw-console " + run + kData);
        EXPECT_EQ(r.exit_code, 0) << run;
        EXPECT_TRUE(contains_match(r.err,
                                   "^sunrise: 350 frames drawn in [0-9]+\\.[0-9]{2} s \\([0-9]+ "
                                   "a second\\); the FPS line counts the show's own time, "
                                   "one frame a tick\n$"))
            << run << ": " << r.err;
    }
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
    EXPECT_TRUE(contains_match(lines, "\r\n 1  sunrise +140 +[0-9.]+ +[0-9.]+\r\n")) << lines;
    EXPECT_TRUE(contains_match(lines, "\r\n20  text cloud +- +- +-\r\n"));
    EXPECT_TRUE(contains_match(lines,
                               "\r\n140 frames in [0-9.]+ s: [0-9]+ frames "
                               "per second\r\n"));
    // Last, the conversion into the display's format (the automatic mode: 32 bits, linear).
    EXPECT_TRUE(contains_match(lines,
                               "\r\nconversion \\(mode 410Fh, 32 bits a "
                               "pixel, linear frame buffer\\): [0-9.]+ ms "
                               "a frame\r\n$"))
        << lines;
}

TEST(Program, CommandLineErrorsHelpAndVersion) {
    const RunResult help = run_program("PROGRAM --help");
    EXPECT_EQ(help.exit_code, 0);
    EXPECT_NE(help.out.find("usage: sunrise"), std::string::npos);

    const RunResult version = run_program("PROGRAM --version");
    EXPECT_EQ(version.exit_code, 0);
    EXPECT_TRUE(contains_match(version.out, "^sunrise [0-9]+\\.[0-9]+\\.[0-9]+\n$")) << version.out;

    const RunResult bad = run_program("PROGRAM --frobnicate");
    EXPECT_EQ(bad.exit_code, 2);
    EXPECT_EQ(bad.out, "");
    EXPECT_EQ(bad.err, "sunrise: unknown option '--frobnicate' (try --help)\n");
}

TEST(Program, AConsoleThatCannotBeWrittenFailsTheRun) {
    struct Case {
        std::string line;
        int exit_code;
        bool said;  // the failed console is named on stderr
    };
    const Case cases[] = {
        {"PROGRAM --headless --auto --ticks 10" + kData + " >/dev/full", 1, true},
        {"PROGRAM --headless --raw-console --auto --ticks 10" + kData + " >/dev/full", 1, true},
        {"PROGRAM --headless --auto --ticks 10" + kData + " >&-", 1, true},
        {"PROGRAM --help >/dev/full", 1, true},
        {"PROGRAM --version >/dev/full", 1, true},
        // A failure with its own code keeps it.
        {"PROGRAM --headless --card novesa" + kData + " >/dev/full", 1, true},
        {"PROGRAM --frobnicate >/dev/full", 2, false},
    };
    for (const Case& c : cases) {
        const RunResult r = run_program(c.line);
        EXPECT_EQ(r.exit_code, c.exit_code) << c.line << "\n" << r.err;
        const bool said = r.err.find("sunrise: cannot write the console (") != std::string::npos;
        EXPECT_EQ(said, c.said) << c.line << "\n" << r.err;
    }
}

TEST(Program, NoWindowWithoutADisplay) {
    // Without a display SDL falls back to drivers that show nothing; a run that would then go
    // on forever with no window ends at once with one line instead (twenty seconds at most).
    // Under the sanitizers: libdbus, which SDL opens on the way, keeps an allocation to the end.
    const std::string none =
        "env -u DISPLAY -u WAYLAND_DISPLAY -u SDL_VIDEODRIVER -u XDG_RUNTIME_DIR "
        "LSAN_OPTIONS=suppressions=" SUNRISE_SOURCE_DIR
        "/tests/support/display_leaks.supp:print_suppressions=0 ";
    const std::string run = "timeout -s KILL 20 PROGRAM";
    const std::string tail = "); --headless runs without one\n";
    struct Case {
        std::string line;
        std::string err;
    };
    const Case cases[] = {
        {none + run + " --test-card --mode 4" + kData,
         "sunrise: no window (no display: DISPLAY is not set" + tail},
        {none + run + " --auto" + kData,
         "sunrise: no window (no display: DISPLAY is not set" + tail},
        {none + "XDG_RUNTIME_DIR=/tmp " + run + " --auto" + kData,
         "sunrise: no window (no display: DISPLAY is not set" + tail},
        {none + "DISPLAY=:65000 " + run + " --auto" + kData,
         "sunrise: no window (the display :65000 cannot be opened" + tail},
        {none + "SDL_VIDEODRIVER=x11 " + run + " --auto" + kData,
         "sunrise: no window (x11 not available" + tail},
        {none + "SDL_VIDEODRIVER=dummy " + run + " --auto" + kData,
         "sunrise: no window (SDL's dummy driver shows nothing" + tail},
    };
    for (const Case& c : cases) {
        const RunResult r = run_program(c.line);
        EXPECT_EQ(r.exit_code, 1) << c.line;
        EXPECT_EQ(r.err, c.err) << c.line;
        EXPECT_EQ(r.out, "") << c.line;  // before the start-up says anything
    }
    // A dump opens no window and needs no display.
    const std::filesystem::path dir = testing_support::make_temp_dir();
    const RunResult dump =
        run_program(none + run + kData + " --dump-assets '" + dir.string() + "'");
    EXPECT_EQ(dump.exit_code, 0) << dump.err;
    std::filesystem::remove_all(dir);
}

}  // namespace
