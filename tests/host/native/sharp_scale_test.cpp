// The window's sharp scaling: the fast rows equal the plain loop's bytes at every size, a picture
// scaled over the last one where only some rows changed comes out whole, and the blends fall
// only where two enlarged pixels meet.
#include "host/native/sharp_scale.h"

#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

namespace {

std::vector<std::uint8_t> random_picture(int w, int h, std::mt19937& rng) {
    std::vector<std::uint8_t> p(std::size_t(w) * h * 4);
    for (auto& b : p) b = std::uint8_t(rng());
    return p;
}

struct Size {
    int w, h;
};

// Shown sizes of a 320 x 200 picture: the window's 4:3 at scales 1 to 5, square pixels, a
// window smaller than the picture, widths that are no whole multiple, and odd sizes.
const Size kShown[] = {{320, 240},   {640, 480},   {960, 720}, {1280, 960}, {1600, 1200},
                       {960, 600},   {320, 200},   {300, 225}, {700, 525},  {321, 241},
                       {2240, 1680}, {1920, 1440}, {160, 100}};

// The result in an image wider than it, at an offset that leaves its rows unaligned, so that
// nothing may be written outside it.
struct Canvas {
    static constexpr int kLeft = 3, kTop = 2, kMargin = 5;
    Size shown;
    std::size_t pitch;
    std::vector<std::uint8_t> bytes;
    explicit Canvas(Size s)
        : shown(s),
          pitch(std::size_t(s.w + kLeft + kMargin) * 4),
          bytes(pitch * std::size_t(s.h + kTop + kMargin), 0xA5) {}
    std::uint8_t* at() { return bytes.data() + kTop * pitch + kLeft * 4; }
};

TEST(SharpScale, EqualsThePlainLoopAtEverySize) {
    std::mt19937 rng(5);
    const std::vector<std::uint8_t> picture = random_picture(320, 200, rng);
    for (const Size s : kShown) {
        Canvas fast(s), plain(s);
        host::SharpScaler scaler;
        scaler.prepare(320, 200, s.w, s.h);
        scaler.scale(picture.data(), fast.at(), fast.pitch);
        host::reference::sharp_scale(picture.data(), 320, 200, s.w, s.h, plain.at(), plain.pitch);
        EXPECT_EQ(fast.bytes, plain.bytes) << s.w << " x " << s.h;
    }
}

TEST(SharpScale, OnlyChangedRowsAreWrittenAndTheResultIsWhole) {
    std::mt19937 rng(9);
    const std::vector<std::uint8_t> before = random_picture(320, 200, rng);
    for (const Size s : {Size{960, 720}, Size{640, 400}, Size{700, 525}}) {
        std::vector<std::uint8_t> after = before;
        std::vector<std::uint8_t> changed(200, 0);
        for (int row : {0, 1, 57, 58, 120, 199}) {
            changed[std::size_t(row)] = 1;
            for (int x = 0; x < 320 * 4; ++x)
                after[std::size_t(row) * 1280 + std::size_t(x)] = std::uint8_t(rng());
        }
        Canvas scaled(s), whole(s);
        host::SharpScaler scaler;
        scaler.prepare(320, 200, s.w, s.h);
        scaler.scale(before.data(), scaled.at(), scaled.pitch);
        std::vector<host::SharpScaler::Rows> written;
        scaler.scale_changed(after.data(), changed.data(), scaled.at(), scaled.pitch, written);
        host::reference::sharp_scale(after.data(), 320, 200, s.w, s.h, whole.at(), whole.pitch);
        EXPECT_EQ(scaled.bytes, whole.bytes) << s.w << " x " << s.h;
        // The rows written are the rows made of a changed row, and fewer than all.
        const std::vector<host::AxisStep> down = host::sharp_axis(200, s.h);
        std::vector<bool> wanted(std::size_t(s.h)), got(std::size_t(s.h));
        for (int y = 0; y < s.h; ++y) {
            const host::AxisStep v = down[std::size_t(y)];
            wanted[std::size_t(y)] = changed[std::size_t(v.index)] ||
                                     (v.next && changed[std::size_t(std::min(v.index + 1, 199))]);
        }
        for (const auto& run : written)
            for (int y = run.first; y < run.end; ++y) got[std::size_t(y)] = true;
        EXPECT_EQ(got, wanted) << s.w << " x " << s.h;
    }
}

TEST(SharpScale, BlendsOnlyWhereEnlargedPixelsMeet) {
    // 200 rows shown on 720 lines: each row enlarged 4 times (800 lines) and sampled at 720.
    const std::vector<host::AxisStep> down = host::sharp_axis(200, 720);
    // Line 3's centre falls 0.39 of the way into row 1's first enlarged line: 100/256 of it.
    const host::AxisStep first[] = {{0, 0}, {0, 0},   {0, 0}, {0, 100}, {1, 0},  {1, 0},
                                    {1, 0}, {1, 213}, {2, 0}, {2, 0},   {2, 43}, {3, 0}};
    for (std::size_t i = 0; i < std::size(first); ++i) {
        EXPECT_EQ(down[i].index, first[i].index) << "line " << i;
        EXPECT_EQ(down[i].next, first[i].next) << "line " << i;
    }
    // Whole multiples blend nothing.
    for (const host::AxisStep& a : host::sharp_axis(320, 960)) EXPECT_EQ(a.next, 0u);
}

}  // namespace
