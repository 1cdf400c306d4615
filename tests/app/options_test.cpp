// Command-line parsing: accepted forms and the lines that refuse the rest.
#include "app/options.h"

#include <gtest/gtest.h>

namespace {

TEST(Options, ParsesFlagsAndValues) {
    auto r = app::parse_options({"--headless", "--ticks", "350", "--mode", "2", "--palette", "gray",
                                 "--data", "/tmp/d", "--card", "vbe12", "--scale", "3"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.headless);
    EXPECT_EQ(r.options.ticks, 350u);
    EXPECT_EQ(r.options.mode, 2);
    EXPECT_EQ(r.options.palette, "gray");
    EXPECT_EQ(r.options.data_dir, "/tmp/d");
    EXPECT_EQ(r.options.card, "vbe12");
    EXPECT_EQ(r.options.scale, 3);
}

TEST(Options, RefusesBadInputWithALine) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--bogus"}, "sunrise: unknown option '--bogus' (try --help)"},
        {{"--ticks"}, "sunrise: option --ticks needs a value"},
        {{"--ticks", "-3"}, "sunrise: bad value for --ticks: '-3'"},
        {{"--ticks", "12x"}, "sunrise: bad value for --ticks: '12x'"},
        {{"--card", "s3"}, "sunrise: bad value for --card: 's3'"},
        {{"--access", "both"}, "sunrise: bad value for --access: 'both'"},
        {{"--mode", "10"}, "sunrise: bad value for --mode: '10'"},
        {{"--wav", "out.wav"}, "sunrise: --wav needs --headless"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::parse_options(c.args).error, c.error);
}

TEST(Options, CaptureSeekingAndBenchmark) {
    auto r = app::parse_options({"--record", "out/Show.MKV", "--fps", "60", "--record-scale", "3",
                                 "--outro", "2.5", "--scene", "12"});
    ASSERT_EQ(r.error, "");
    EXPECT_EQ(r.options.record_file, "out/Show.MKV");
    EXPECT_EQ(r.options.record_fps, 60u);
    EXPECT_EQ(r.options.record_scale, 3);
    EXPECT_EQ(r.options.outro_seconds, 2.5);
    EXPECT_EQ(r.options.start_scene, 12);
    // A capture and a benchmark run headless; a fast-forward before real-time play starts on
    // virtual time.
    EXPECT_TRUE(app::host_settings(r.options).headless);
    EXPECT_TRUE(app::host_settings(app::parse_options({"--benchmark"}).options).headless);
    const auto play = app::host_settings(app::parse_options({"--scene", "20"}).options);
    EXPECT_FALSE(play.headless);
    EXPECT_TRUE(play.virtual_until_switch);
    // The last scene of a capture runs 20 seconds unless told otherwise: 1401 ticks of 1/70.002 s.
    EXPECT_EQ(app::ticks_of_seconds(app::kDefaultOutroSeconds), 1401u);
    EXPECT_EQ(app::ticks_of_seconds(0), 0u);
    EXPECT_EQ(app::ticks_of_seconds(0.1), 8u);
}

TEST(Options, RefusesCaptureCombinationsThatCannotWork) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
    const Case cases[] = {
        {{"--record", "show.avi"},
         "sunrise: bad value for --record: 'show.avi' (a .mp4 or .mkv file)"},
        {{"--record", "show"}, "sunrise: bad value for --record: 'show' (a .mp4 or .mkv file)"},
        {{"--record", "x.mp4", "--fps", "0"}, "sunrise: bad value for --fps: '0'"},
        {{"--record", "x.mp4", "--fps", "71"}, "sunrise: bad value for --fps: '71'"},
        {{"--record", "x.mp4", "--record-scale", "17"},
         "sunrise: bad value for --record-scale: '17'"},
        {{"--record", "x.mp4", "--outro", "-1"}, "sunrise: bad value for --outro: '-1'"},
        {{"--record", "x.mp4", "--outro", "1e3"}, "sunrise: bad value for --outro: '1e3'"},
        {{"--record", "x.mp4", "--outro", "3601"}, "sunrise: bad value for --outro: '3601'"},
        {{"--scene", "0"}, "sunrise: bad value for --scene: '0'"},
        {{"--scene", "21"}, "sunrise: bad value for --scene: '21'"},
        {{"--scene"}, "sunrise: option --scene needs a value"},
        {{"--fps", "60"}, "sunrise: --fps needs --record"},
        {{"--record-scale", "2"}, "sunrise: --record-scale needs --record"},
        {{"--outro", "5"}, "sunrise: --outro needs --record or --benchmark"},
        {{"--record", "x.mp4", "--test-card"},
         "sunrise: --record and --test-card do not go together"},
        {{"--record", "x.mp4", "--dump-assets", "d"},
         "sunrise: --record and --dump-assets do not go together"},
        {{"--record", "x.mp4", "--scale", "2"}, "sunrise: --record and --scale do not go together"},
        {{"--record", "x.mp4", "--fullscreen"},
         "sunrise: --record and --fullscreen do not go together"},
        {{"--record", "x.mp4", "--benchmark"},
         "sunrise: --record and --benchmark do not go together"},
        {{"--benchmark", "--frames", "d"}, "sunrise: --benchmark and --frames do not go together"},
        {{"--benchmark", "--scene-log", "f"},
         "sunrise: --benchmark and --scene-log do not go together"},
        {{"--benchmark", "--wav", "f.wav"}, "sunrise: --benchmark and --wav do not go together"},
        {{"--benchmark", "--test-card"}, "sunrise: --benchmark and --test-card do not go together"},
        {{"--scene", "3", "--test-card"}, "sunrise: --scene and --test-card do not go together"},
        {{"--headless", "--scene", "3", "--wav", "f.wav"},
         "sunrise: --scene and --wav do not go together"},
    };
    for (const auto& c : cases) EXPECT_EQ(app::parse_options(c.args).error, c.error) << c.args[0];
    // What goes together: frames and the scene log during a capture, its sound also as a WAV
    // file, a benchmark from a scene.
    for (const std::vector<std::string>& args :
         {std::vector<std::string>{"--record", "x.mp4", "--frames", "d", "--scene-log", "l.csv"},
          std::vector<std::string>{"--record", "x.mkv", "--wav", "x.wav", "--no-aspect"},
          std::vector<std::string>{"--benchmark", "--scene", "6", "--outro", "0", "--ticks", "9"}})
        EXPECT_EQ(app::parse_options(args).error, "") << args[0] << " " << args[2];
}

}  // namespace
