// The capture's scaling: the vector loop writes the lines of the plain one, whatever the scale
// and however the picture and the size meet.
#include <gtest/gtest.h>

#include <random>

#include "record/capture.h"

namespace {

struct Case {
    int width, height;  // the picture
    int scale;
    record::ScaledSize size;
};

host::Picture random_picture(int width, int height, std::mt19937& rng) {
    host::Picture p;
    p.width = width;
    p.height = height;
    p.bgrx.resize(std::size_t(std::max(width, 0)) * std::size_t(std::max(height, 0)) * 4);
    for (auto& b : p.bgrx) b = std::uint8_t(rng());
    return p;
}

TEST(ScalePicture, EqualsThePlainLoopForEveryScaleAndFit) {
    std::vector<Case> cases;
    for (int scale = 1; scale <= 16; ++scale) {
        cases.push_back({320, 200, scale, record::capture_size(scale, false)});
        cases.push_back({320, 200, scale, record::capture_size(scale, true)});
    }
    cases.push_back({317, 200, 5, record::capture_size(5, false)});  // narrower: a black right end
    cases.push_back({330, 200, 3, record::capture_size(3, false)});  // wider: cut at the edge
    cases.push_back({320, 200, 5, {1603, 1200}});                    // the last pixel cut short
    cases.push_back({320, 200, 4, {1282, 1000}});
    cases.push_back({3, 2, 1, {3, 5}});
    cases.push_back({5, 1, 6, {29, 3}});
    cases.push_back({320, 0, 5, record::capture_size(5, false)});  // no picture: all black
    cases.push_back({0, 200, 5, record::capture_size(5, false)});
    std::mt19937 rng(13);
    for (const Case& c : cases) {
        const host::Picture picture = random_picture(c.width, c.height, rng);
        record::ScaledPicture fast, plain;
        record::scale_picture(picture, c.scale, c.size, fast);
        record::reference::scale_picture(picture, c.scale, c.size, plain);
        const std::string where = std::to_string(c.width) + "x" + std::to_string(c.height) +
                                  " at " + std::to_string(c.scale) + " into " +
                                  std::to_string(c.size.width) + "x" +
                                  std::to_string(c.size.height);
        EXPECT_EQ(fast.row_of_line, plain.row_of_line) << where;
        EXPECT_TRUE(record::expand(fast) == record::expand(plain)) << where;
    }
}

// Output frame j at j / fps seconds shows the latest tick begun by then (ticks of 17045 /
// 1193182 s): at 60 frames a second every seventh tick or so is left out, at 70 none.
TEST(CaptureRate, EachOutputFrameShowsTheLatestTickItsTimeHasReached) {
    struct Case {
        std::uint64_t frame;
        std::uint32_t fps;
        std::uint64_t tick;
    };
    const Case cases[] = {{0, 60, 0},   {1, 60, 1},     {5, 60, 5},          {6, 60, 7},
                          {59, 60, 68}, {60, 60, 70},   {1, 1, 70},          {2, 1, 140},
                          {7, 7, 70},   {13, 70, 13},   {4, 20, 14},         {21, 21, 70},
                          {1, 13, 5},   {600, 60, 700}, {123456, 70, 123456}};
    for (const Case& c : cases)
        EXPECT_EQ(record::tick_of_output_frame(c.frame, c.fps), c.tick)
            << "frame " << c.frame << " at " << c.fps;
}

}  // namespace
