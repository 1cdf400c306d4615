// Fullscreen's choice of the display's mode.
#include "host/native/fullscreen.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

TEST(Fullscreen, TakesTheDisplaysSeventyHertzModeAtTheDesktopsSize) {
    const std::vector<host::ListedMode> modes = {
        {1920, 1080, 60}, {1920, 1080, 70}, {1280, 1024, 75}, {1280, 1024, 70}, {720, 400, 70}};
    EXPECT_EQ(host::seventy_hertz_mode(modes, 1920, 1080), 1u);
    EXPECT_EQ(host::seventy_hertz_mode(modes, 1280, 1024), 3u);
    // A 70 Hz mode of another size would change the picture's shape: none then.
    EXPECT_EQ(host::seventy_hertz_mode(modes, 2560, 1440), std::nullopt);
    EXPECT_EQ(host::seventy_hertz_mode({{1920, 1080, 60}, {1920, 1080, 144}}, 1920, 1080),
              std::nullopt);
}

}  // namespace
