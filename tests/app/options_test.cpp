// Command-line parsing: accepted forms and the lines that refuse the rest.
#include "app/options.h"

#include <gtest/gtest.h>

namespace {

TEST(Options, ParsesFlagsAndValues) {
    auto r = app::parse_options({"--fullscreen", "--ticks", "350", "--mode", "2", "--palette",
                                 "gray", "--data", "/tmp/d", "--card", "vbe12", "--scale", "3",
                                 "--threads", "4"});
    ASSERT_EQ(r.error, "");
    EXPECT_TRUE(r.options.fullscreen);
    EXPECT_EQ(r.options.ticks, 350u);
    EXPECT_EQ(r.options.mode, 2);
    EXPECT_EQ(r.options.palette, "gray");
    EXPECT_EQ(r.options.data_dir, "/tmp/d");
    EXPECT_EQ(r.options.card, "vbe12");
    EXPECT_EQ(r.options.scale, 3);
    EXPECT_EQ(app::demo_settings(r.options).threads, 4);
    EXPECT_EQ(app::demo_settings(app::parse_options({}).options).threads, 1);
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
        // No menu shows more than five lines, whatever the card.
        {{"--mode", "0"}, "sunrise: bad value for --mode: '0' (1 to 5)"},
        {{"--mode", "6"}, "sunrise: bad value for --mode: '6' (1 to 5)"},
        {{"--mode", "10"}, "sunrise: bad value for --mode: '10' (1 to 5)"},
        {{"--wav", "out.wav"}, "sunrise: --wav needs --headless"},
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
        SCOPED_TRACE(c.error);
        EXPECT_EQ(app::parse_options(c.args).error, c.error);
    }
}

TEST(Options, RefusesOptionsThatContradictEachOther) {
    struct Case {
        std::vector<std::string> args;
        std::string error;
    };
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
    const std::vector<std::string> lines[] = {
        // With --auto the access and palette set its preferences.
        {"--auto", "--access", "bank", "--palette", "gray"},
        {"--headless", "--headless", "--nosound", "--wav", "a.wav", "--ticks", "70"},
        {"--test-card", "--mode", "1", "--palette", "gray", "--ticks", "3"},
        {"--headless", "--dump-assets", "out", "--data", "./--odd-folder"},
    };
    for (const auto& args : lines) EXPECT_EQ(app::parse_options(args).error, "") << args[0];
}

}  // namespace
