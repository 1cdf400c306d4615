// Where the window puts the picture: 4:3 or square pixels, whole multiples across, centred.
#include "host/window.h"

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

}  // namespace
