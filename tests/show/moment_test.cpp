// The overlay's words: the show's time at a tick and the lines for a moment.
#include "show/moment.h"

#include <gtest/gtest.h>

namespace {

TEST(Moment, ShowTimeCountsTheTicksOfTheTimer) {
    struct Case {
        std::uint32_t tick;
        const char* time;
    };
    // A tick is 17045 / 1193182 s, a little under 1/70: 70 ticks end just before one second.
    const Case cases[] = {
        {0, "0:00.00"},       {1, "0:00.01"},       {70, "0:00.99"},   {71, "0:01.01"},
        {2689, "0:38.41"},    {4200, "0:59.99"},    {4201, "1:00.01"}, {14841, "3:32.00"},
        {252006, "59:59.98"}, {252007, "60:00.00"},  // past the hour the minutes go on
    };
    for (const Case& c : cases) EXPECT_EQ(show::show_time(c.tick), c.time) << c.tick;
}

TEST(Moment, TheLinesOfTheOverlay) {
    show::Moment m;
    m.scene = 5;
    m.tick = 2689;
    m.sync_count = 3;
    m.sync_tick = 2689;
    m.order = 12;
    m.row = 0;
    m.frames_per_second = 70;
    const std::vector<std::string> playing = {"scene 5 dissolve to photo wall",
                                              "tick 2689  0:38.41", "sync 3, the last at tick 2689",
                                              "order 12  row 0", "70 frames/s"};
    EXPECT_EQ(show::moment_lines(m), playing);
    m.frames_per_second.reset();
    EXPECT_EQ(show::moment_lines(m).back(), "paused");
}

}  // namespace
