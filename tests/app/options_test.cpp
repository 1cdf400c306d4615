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

}  // namespace
