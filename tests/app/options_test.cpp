// Command-line parsing: accepted forms and the lines that refuse the rest.
#include "app/options.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program_run.h"

namespace {

TEST(Options, ParsesFlagsAndValues) {
    auto r = app::parse_options({"--fullscreen", "--ticks", "350", "--mode", "2", "--palette",
                                 "gray", "--data", "/tmp/d", "--card", "vbe12", "--scale", "3",
                                 "--threads", "4"});
    // Stops the test on a refused line, as the fields checked below would then say nothing about
    // parsing.
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_EQ(r.options.ticks, 350u);
    EXPECT_EQ(r.options.mode, 2);
    EXPECT_EQ(r.options.palette, "gray");
    EXPECT_EQ(r.options.data_dir, "/tmp/d");
    EXPECT_EQ(r.options.card, "vbe12");
    EXPECT_EQ(r.options.scale, 3);
    // Threads are checked in the settings handed on to the demo, which also shows the default of 1
    // when the option is absent.
    EXPECT_EQ(app::demo_settings(r.options).threads, 4);
    EXPECT_EQ(app::demo_settings(app::parse_options({}).options).threads, 1);
}

TEST(Options, TheWindowKeepsToTheDisplayUnlessToldNot) {
    // On both by default and when asked for, so "--vsync on" changes nothing.
    EXPECT_TRUE(app::host_settings(app::parse_options({}).options).window.vsync);
    EXPECT_TRUE(app::host_settings(app::parse_options({"--vsync", "on"}).options).window.vsync);
    const auto off = app::parse_options({"--vsync", "off", "--present-log", "shown.csv"});
    ASSERT_EQ(off.error, "");
    EXPECT_FALSE(app::host_settings(off.options).window.vsync);
    EXPECT_EQ(off.options.present_log, "shown.csv");
    // The values are the words on and off; a number is refused rather than read as true.
    EXPECT_EQ(app::parse_options({"--vsync", "1"}).error, "sunrise: bad value for --vsync: '1'");
    // Both are the window's: a run without one refuses them.
    EXPECT_EQ(app::parse_options({"--headless", "--present-log", "s.csv"}).error,
              "sunrise: --headless and --present-log cannot be used together (--headless opens "
              "no window)");
    EXPECT_EQ(app::parse_options({"--benchmark", "--vsync", "off"}).error,
              "sunrise: --benchmark and --vsync cannot be used together (the benchmark opens no "
              "window)");
    EXPECT_EQ(app::parse_options({"--test-card", "--present-log", "s.csv"}).error,
              "sunrise: --test-card and --present-log cannot be used together (the test card is "
              "no show)");
}

TEST(Options, RefusesBadInputWithALine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Errors are compared whole, so a change of wording in the parser must be made here too.
    // Ranges are tried just outside their ends: 0 and 6 for a mode of 1 to 5, 0 and 65 for threads
    // of 1 to 64. Mode 10 also catches a parser that stops at the first digit, and "12x" one that
    // ignores what follows a number.
    const Case cases[] = {
        {{"--bogus"}, "sunrise: unknown option '--bogus' (try --help)"},
        {{"--ticks"}, "sunrise: option --ticks needs a value"},
        {{"--ticks", "-3"}, "sunrise: bad value for --ticks: '-3'"},
        {{"--ticks", "12x"}, "sunrise: bad value for --ticks: '12x'"},
        {{"--card", "s3"}, "sunrise: bad value for --card: 's3'"},
        {{"--access", "both"}, "sunrise: bad value for --access: 'both'"},
        // No menu shows more than five lines, whatever the card.
        {{"--mode", "0"}, "sunrise: bad value for --mode: '0' (1 to 5)"},
        {{"--mode", "6"}, "sunrise: bad value for --mode: '6' (1 to 5)"},
        {{"--mode", "10"}, "sunrise: bad value for --mode: '10' (1 to 5)"},
        {{"--wav", "out.wav"}, "sunrise: --wav needs --headless or --record"},
        // A value left out does not swallow the next option.
        {{"--data", "--headless"},
         "sunrise: option --data needs a value, but --headless is an option"},
        {{"--module", "-h"}, "sunrise: option --module needs a value, but -h is an option"},
        {{"--dump-assets", "--bogus"},
         "sunrise: option --dump-assets needs a value, but --bogus is an option"},
        {{"--mode", "1", "--mode", "2"}, "sunrise: --mode given twice"},
        {{"--threads", "0"}, "sunrise: bad value for --threads: '0' (1 to 64)"},
        {{"--threads", "65"}, "sunrise: bad value for --threads: '65' (1 to 64)"},
    };
    for (const auto& c : cases) {
        // Names the case in any failure below, since all of them share one line of code.
        SCOPED_TRACE(c.error);
        EXPECT_EQ(app::parse_options(c.args).error, c.error);
    }
}

TEST(Options, RefusesOptionsThatContradictEachOther) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The first two cases hold the same options in both orders and expect the same text, so the
    // message follows the program's own order, not the command line's. The case with --dump-assets
    // and --wav adds --headless because --wav needs it; without it the line would break two rules
    // at once.
    const Case cases[] = {
        // Refused whichever comes first.
        {{"--auto", "--mode", "3"},
         "sunrise: --auto and --mode cannot be used together (--auto chooses the mode itself)"},
        {{"--mode", "3", "--auto"},
         "sunrise: --auto and --mode cannot be used together (--auto chooses the mode itself)"},
        {{"--test-card", "--dump-assets", "out"},
         "sunrise: --test-card and --dump-assets cannot be used together (each runs in place of "
         "the show)"},
        {{"--headless", "--dump-assets", "out", "--wav", "a.wav"},
         "sunrise: --dump-assets and --wav cannot be used together (the dump ends before the "
         "music)"},
        {{"--headless", "--fullscreen"},
         "sunrise: --headless and --fullscreen cannot be used together (--headless opens no "
         "window)"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.error);
        EXPECT_EQ(app::parse_options(c.args).error, c.error);
    }
}

TEST(Options, AcceptsOptionsThatGoTogether) {
    // The second line repeats --headless: a flag may be given twice, while a repeated option with
    // a value, such as --mode, is refused. The last shows how to name a folder that starts with
    // dashes: with "./" in front it is not taken for an option.
    const std::vector<std::string> lines[] = {
        // With --auto the access and palette set its preferences.
        {"--auto", "--access", "bank", "--palette", "gray"},
        {"--headless", "--headless", "--nosound", "--wav", "a.wav", "--ticks", "70"},
        {"--test-card", "--mode", "1", "--palette", "gray", "--ticks", "3"},
        {"--headless", "--dump-assets", "out", "--data", "./--odd-folder"},
    };
    for (const auto& args : lines) EXPECT_EQ(app::parse_options(args).error, "") << args[0];
}

TEST(Options, CaptureSeekingAndBenchmark) {
    // The capital letters in "Show.MKV" are deliberate: the ending of a capture file is accepted
    // in either case, and the name is kept as written.
    auto r = app::parse_options({"--record", "out/Show.MKV", "--fps", "60", "--record-scale", "3",
                                 "--outro", "2.5", "--scene", "12"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.record_file, "out/Show.MKV");
    EXPECT_EQ(r.options.record_fps, 60u);
    EXPECT_EQ(r.options.record_scale, 3);
    // An exact comparison is sound here because 2.5 has an exact binary form.
    EXPECT_EQ(r.options.outro_seconds, 2.5);
    EXPECT_EQ(r.options.start_scene, 12);
    // A capture and a benchmark run headless; a fast-forward before real-time play starts on
    // virtual time.
    EXPECT_TRUE(app::host_settings(r.options).headless);
    // Neither line names --headless; the setting follows from the capture or the benchmark itself.
    EXPECT_TRUE(app::host_settings(app::parse_options({"--benchmark"}).options).headless);
    // The first list spells out its type because a bare nested list gives the compiler nothing to
    // deduce it from; the second then converts to it.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--scene", "20"}, {"--tick", "2689"}}) {
        // Both starts lie past the beginning, so the show must run on virtual time to reach them
        // and then switch, with a window open throughout.
        const auto play = app::host_settings(app::parse_options(args).options);
        EXPECT_FALSE(play.headless);
        EXPECT_TRUE(play.virtual_until_switch) << args[0];
    }
    // Tick 0 is the beginning: there is nothing to skip, so play is in real time from the first
    // frame.
    EXPECT_FALSE(
        app::host_settings(app::parse_options({"--tick", "0"}).options).virtual_until_switch);
    // The closest pair that is accepted: the limit is one tick past the start. An equal pair is
    // refused in the next test.
    EXPECT_EQ(app::parse_options({"--tick", "2689", "--ticks", "2690"}).options.start_tick, 2689u);
    // The last scene of a capture runs 20 seconds unless told otherwise: 1401 ticks of 1/70.002 s.
    EXPECT_EQ(app::ticks_of_seconds(app::kDefaultOutroSeconds), 1401u);
    EXPECT_EQ(app::ticks_of_seconds(0), 0u);
    // 0.1 s is 7.0002 ticks, which rounds up to 8; rounding to the nearest would give 7. Zero
    // above stays 0, with no tick added.
    EXPECT_EQ(app::ticks_of_seconds(0.1), 8u);
}

TEST(Options, RefusesCaptureCombinationsThatCannotWork) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // Numbers are tried just past their limits, such as 71 frames per second where 70 is the most.
    // "1e3" is refused although 1000 lies within 0 to 3600, so the exponent form itself is not
    // accepted. Cases with --wav and no capture or benchmark add --headless to meet its need,
    // leaving the conflict as the one thing wrong. The last two cases compare --ticks with --tick
    // in both orders, which can be decided only once both have been read.
    const Case cases[] = {
        {{"--record", "show.avi"},
         "sunrise: bad value for --record: 'show.avi' (a .mp4 or .mkv file)"},
        {{"--record", "show"}, "sunrise: bad value for --record: 'show' (a .mp4 or .mkv file)"},
        {{"--record", "x.mp4", "--fps", "0"}, "sunrise: bad value for --fps: '0' (1 to 70)"},
        {{"--record", "x.mp4", "--fps", "71"}, "sunrise: bad value for --fps: '71' (1 to 70)"},
        {{"--record", "x.mp4", "--record-scale", "17"},
         "sunrise: bad value for --record-scale: '17' (1 to 16)"},
        {{"--record", "x.mp4", "--outro", "-1"},
         "sunrise: bad value for --outro: '-1' (0 to 3600 seconds)"},
        {{"--record", "x.mp4", "--outro", "1e3"},
         "sunrise: bad value for --outro: '1e3' (0 to 3600 seconds)"},
        {{"--record", "x.mp4", "--outro", "3601"},
         "sunrise: bad value for --outro: '3601' (0 to 3600 seconds)"},
        {{"--scene", "0"}, "sunrise: bad value for --scene: '0' (1 to 20)"},
        {{"--scene", "21"}, "sunrise: bad value for --scene: '21' (1 to 20)"},
        {{"--scene"}, "sunrise: option --scene needs a value"},
        {{"--fps", "60"}, "sunrise: --fps needs --record"},
        {{"--record-scale", "2"}, "sunrise: --record-scale needs --record"},
        {{"--outro", "5"}, "sunrise: --outro needs --record or --benchmark"},
        {{"--record", "x.mp4", "--test-card"},
         "sunrise: --record and --test-card cannot be used together (a capture is of the show)"},
        {{"--record", "x.mp4", "--dump-assets", "d"},
         "sunrise: --record and --dump-assets cannot be used together (the dump ends before the "
         "show)"},
        {{"--record", "x.mp4", "--scale", "2"},
         "sunrise: --record and --scale cannot be used together (a capture has --record-scale and "
         "opens no window)"},
        {{"--record", "x.mp4", "--fullscreen"},
         "sunrise: --record and --fullscreen cannot be used together (a capture opens no window)"},
        {{"--record", "x.mp4", "--benchmark"},
         "sunrise: --record and --benchmark cannot be used together (each is a whole run of its "
         "own)"},
        {{"--benchmark", "--frames", "d"},
         "sunrise: --benchmark and --frames cannot be used together (the benchmark times the show "
         "alone, writing nothing)"},
        {{"--benchmark", "--scene-log", "f"},
         "sunrise: --benchmark and --scene-log cannot be used together (the benchmark times the "
         "show alone, writing nothing)"},
        {{"--benchmark", "--wav", "f.wav"},
         "sunrise: --benchmark and --wav cannot be used together (the benchmark times the show "
         "alone, writing nothing)"},
        {{"--benchmark", "--test-card"},
         "sunrise: --benchmark and --test-card cannot be used together (the benchmark times the "
         "show)"},
        {{"--scene", "3", "--test-card"},
         "sunrise: --scene and --test-card cannot be used together (the test card is no show)"},
        {{"--headless", "--scene", "3", "--wav", "f.wav"},
         "sunrise: --scene and --wav cannot be used together (the file holds the soundtrack from "
         "the song's start)"},
        {{"--tick", "-5"}, "sunrise: bad value for --tick: '-5'"},
        {{"--tick", "2689.5"}, "sunrise: bad value for --tick: '2689.5'"},
        {{"--scene", "3", "--tick", "2689"},
         "sunrise: --scene and --tick cannot be used together (each says where the show starts)"},
        {{"--headless", "--tick", "9", "--wav", "f.wav"},
         "sunrise: --tick and --wav cannot be used together (the file holds the soundtrack from "
         "the song's start)"},
        {{"--tick", "9", "--test-card"},
         "sunrise: --tick and --test-card cannot be used together (the test card is no show)"},
        {{"--tick", "9", "--dump-assets", "d"},
         "sunrise: --tick and --dump-assets cannot be used together (the dump ends before the "
         "show)"},
        {{"--tick", "2689", "--ticks", "2689"},
         "sunrise: --ticks 2689 is not after --tick 2689: the show would end where it starts"},
        {{"--ticks", "100", "--tick", "2689"},
         "sunrise: --ticks 100 is not after --tick 2689: the show would end where it starts"},
    };
    // Several cases open with the same option, so the expected text in a failure tells them apart
    // better than the argument printed.
    for (const auto& c : cases) EXPECT_EQ(app::parse_options(c.args).error, c.error) << c.args[0];
    // The documented limits of the scale are taken.
    for (const char* scale : {"1", "16"}) {
        // The two ends of the range, 1 and 16, complete the refusal of 17 above.
        const auto r = app::parse_options({"--record", "x.mp4", "--record-scale", scale});
        EXPECT_EQ(r.error, "") << scale;
        EXPECT_EQ(r.options.record_scale, std::stoi(scale));
    }
    // What goes together: frames and the scene log during a capture, its sound also as a WAV
    // file, a benchmark from a scene.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--record", "x.mp4", "--frames", "d", "--scene-log", "l.csv"},
          std::vector<std::string>{"--record", "x.mkv", "--wav", "x.wav", "--no-aspect"},
          std::vector<std::string>{"--benchmark", "--scene", "6", "--outro", "0", "--ticks", "9"}})
        EXPECT_EQ(app::parse_options(args).error, "") << args[0] << " " << args[2];
}

// Two outputs on one file would lose one of them: however the names are written, through a
// link, or a file named as one of the frames.
TEST(Options, RefusesTwoOutputsOnOneFile) {
    namespace fs = std::filesystem;
    // A folder of the test's own, because the last case needs a real file and a real link on disk;
    // the other cases use names alone.
    const fs::path dir = testing_support::make_temp_dir("sunrise-options");
    // With an empty path the names below would be relative, and the files would be made in the
    // current folder.
    ASSERT_FALSE(dir.empty());
    const std::string real = (dir / "real.wav").string(), link = (dir / "link.wav").string();
    // The unnamed stream closes at the end of the statement, so the file is complete before the
    // link to it is made.
    std::ofstream(real) << "x";
    fs::create_symlink(real, link);
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    // The names clash in different ways: equal text, a "./" in front, a detour through "a/..", a
    // trailing slash, a log named as a frame inside the frame folder, and a link to the other
    // file. The link and its target share no spelling, so tidying the text of the paths would not
    // find that clash. The message quotes the path of the second option it names, but with
    // --frames that of the scene log, named first. That order is fixed: --present-log comes first
    // on its line and second in the message.
    const Case cases[] = {
        {{"--record", "same.mkv", "--wav", "same.mkv"},
         "sunrise: --record and --wav name the same file (same.mkv): one would be lost"},
        {{"--record", "x.mp4", "--scene-log", "x.mp4"},
         "sunrise: --record and --scene-log name the same file (x.mp4): one would be lost"},
        {{"--headless", "--wav", "y.wav", "--scene-log", "./y.wav"},
         "sunrise: --wav and --scene-log name the same file (./y.wav): one would be lost"},
        {{"--headless", "--scene-log", "a/../y.csv", "--frames", "y.csv/"},
         "sunrise: --scene-log and --frames name the same file (a/../y.csv): one would be lost"},
        {{"--headless", "--frames", "out", "--scene-log", "out/frame_000002.png"},
         "sunrise: --scene-log and --frames name the same file (out/frame_000002.png): one "
         "would be lost"},
        {{"--present-log", "shown.csv", "--scene-log", "./shown.csv"},
         "sunrise: --scene-log and --present-log name the same file (shown.csv): one would be "
         "lost"},
        {{"--headless", "--wav", link, "--scene-log", real},
         "sunrise: --wav and --scene-log name the same file (" + real + "): one would be lost"},
    };
    // Prints the first output's name, which tells more than the leading option that several cases
    // share.
    for (const auto& c : cases) EXPECT_EQ(app::parse_options(c.args).error, c.error) << c.args[1];
    // A log beside the frames, not one of them, is no clash.
    EXPECT_EQ(
        app::parse_options({"--headless", "--frames", "out", "--scene-log", "out/log.csv"}).error,
        "");
    // Reached even when a case fails, as EXPECT lets the test go on.
    fs::remove_all(dir);
}

// A run that ends where the show starts would show nothing of what it was asked for.
TEST(Options, RefusesATickLimitAtTheStart) {
    // No start is given, so the show starts at scene 1, tick 0, and the message names that place;
    // with --tick it names the two options instead.
    EXPECT_EQ(app::parse_options({"--headless", "--ticks", "0"}).error,
              "sunrise: --ticks 0 is not past the start of scene 1 (tick 0)");
    // One tick past the start is the smallest limit that is accepted.
    EXPECT_EQ(app::parse_options({"--headless", "--ticks", "1"}).error, "");
}

}  // namespace
