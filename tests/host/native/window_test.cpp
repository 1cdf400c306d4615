// Where the window puts the picture (4:3 or square pixels, whole multiples across, centred), and
// how large it opens.
#include "host/native/window.h"

#include <gtest/gtest.h>

#include <array>

namespace {

TEST(WindowLayout, PictureRectangles) {
    struct Case {
        int w, h;
        bool square;
        host::PictureRect expected;
    };
    const Case cases[] = {
        {640, 480, false, {0, 0, 640, 480}},  // 4:3 at twice the width
        {960, 720, false, {0, 0, 960, 720}},
        {1920, 1080, false, {320, 60, 1280, 960}},  // widescreen: bars all round
        {1000, 800, false, {20, 40, 960, 720}},     // the largest whole multiple that fits
        {640, 400, true, {0, 0, 640, 400}},
        {1000, 700, true, {20, 50, 960, 600}},
        {300, 300, false, {0, 37, 300, 225}},  // smaller than the picture: fitted
        {0, 480, false, {0, 0, 0, 0}},
    };
    for (const Case& c : cases) {
        const host::PictureRect r = host::picture_rect(c.w, c.h, 320, 200, c.square);
        EXPECT_EQ((std::array<int, 4>{r.x, r.y, r.w, r.h}),
                  (std::array<int, 4>{c.expected.x, c.expected.y, c.expected.w, c.expected.h}))
            << c.w << " x " << c.h << (c.square ? " square" : " 4:3");
    }
}

TEST(WindowLayout, WindowSizeFitsTheDesktop) {
    struct Case {
        int scale;
        bool square;
        int usable_w, usable_h;
        host::WindowSize expected;
    };
    const Case cases[] = {
        {2, false, 1280, 1024, {640, 480, 2, false}},
        {16, false, 1280, 1024, {1280, 960, 4, true}},  // 5120 x 3840 would leave the screen
        {16, true, 1280, 1024, {1280, 800, 4, true}},
        {5, false, 1600, 1200, {1600, 1200, 5, false}},  // exactly the desktop
        {2, false, 600, 400, {320, 240, 1, true}},
        {1, false, 300, 200, {266, 199, 0, true}},     // smaller than the picture: its shape
        {0, false, 1280, 1024, {960, 720, 3, false}},  // picked: within four fifths
        {0, false, 0, 0, {640, 480, 2, false}},        // no desktop known
        {16, false, 0, 0, {5120, 3840, 16, false}},
    };
    for (const Case& c : cases) {
        const host::WindowSize s = host::window_size(c.scale, c.square, c.usable_w, c.usable_h);
        EXPECT_EQ((std::array<int, 4>{s.width, s.height, s.scale, s.clamped}),
                  (std::array<int, 4>{c.expected.width, c.expected.height, c.expected.scale,
                                      c.expected.clamped}))
            << "--scale " << c.scale << (c.square ? " square" : "") << " on " << c.usable_w << " x "
            << c.usable_h;
    }
}

}  // namespace
