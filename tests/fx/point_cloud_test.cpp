// The point cloud: which pixels become points, in what order, and where they are drawn.
#include "fx/point_cloud.h"

#include <gtest/gtest.h>

#include <memory>

#include "gfx/sine_tables.h"

namespace {

// Stores the pixel low byte first, whatever the byte order of the machine: 0x00FFFFFF becomes FF
// FF FF 00.
void put(gfx::Texture& image, int x, int y, std::uint32_t pixel) {
    for (int i = 0; i < 4; ++i) image.at(x, y)[i] = std::uint8_t(pixel >> (8 * i));
}

TEST(PointCloud, LitPixelsBecomePointsInScanOrder) {
    // Pixels not set with put stay zero, which is the key in the first call, so they give no
    // points.
    auto image = std::make_unique<gfx::Texture>();
    put(*image, 3, 0, 0x00FFFFFF);
    put(*image, 1, 2, 0x01000000);  // black but with a fourth byte: not the key
    put(*image, 99, 9, 0x00000001);
    put(*image, 100, 0, 0x00FFFFFF);  // outside the 100 columns
    put(*image, 0, 10, 0x00FFFFFF);   // outside the 10 rows
    auto cloud = std::make_unique<fx::PointCloud>();
    // A point is the pixel's column and row added to the origin (-50, -5), with z fixed at 7:
    // pixel (99, 9) becomes (49, 4, 7).
    EXPECT_EQ(fx::build_point_cloud(image->bytes, 256, 100, 10, -50, -5, 7, 0, *cloud), 3u);
    ASSERT_EQ(cloud->count, 3u);
    // The scan goes row by row, so pixel (3, 0) comes before (1, 2) although its column is larger.
    const gfx::Point3 expected[] = {{-47, -5, 7}, {-49, -3, 7}, {49, 4, 7}};
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(cloud->points[i].x, expected[i].x) << i;
        EXPECT_EQ(cloud->points[i].y, expected[i].y) << i;
        EXPECT_EQ(cloud->points[i].z, expected[i].z) << i;
    }
    // Another key: now the black pixels are the points.
    EXPECT_EQ(fx::build_point_cloud(image->bytes, 256, 2, 1, 0, 0, 0, 0x00FFFFFF, *cloud), 2u);
}

TEST(PointCloud, StopsAtTheListsCapacityAndRejectsARectangleOutsideTheImage) {
    auto image = std::make_unique<gfx::Texture>();
    image->bytes.fill(0xFF);
    auto cloud = std::make_unique<fx::PointCloud>();
    EXPECT_EQ(fx::build_point_cloud(image->bytes, 256, 256, 256, 0, 0, 0, 0, *cloud),
              fx::PointCloud::kCapacity);
    // The last point kept is pixel 9999 of the scan, and 9999 = 39 * 256 + 15, so it lies in
    // column 15.
    EXPECT_EQ(cloud->points[fx::PointCloud::kCapacity - 1].x, 10000 % 256 - 1);
    EXPECT_THROW(fx::build_point_cloud(image->bytes, 256, 100, 257, 0, 0, 0, 0, *cloud),
                 std::invalid_argument);
    // A row step of 50 is shorter than the width of 100 and is refused, although one row of 100
    // pixels would fit in the bytes.
    EXPECT_THROW(fx::build_point_cloud(image->bytes, 50, 100, 1, 0, 0, 0, 0, *cloud),
                 std::invalid_argument);
}

TEST(PointCloud, SpritesLandOnTheProjectedPoints) {
    gfx::init_trig_tables();
    auto sprite = std::make_unique<gfx::Texture>();
    sprite->bytes.fill(0xC8);
    auto frame = std::make_unique<gfx::ScreenBuffer>();
    fx::SpriteParams params;
    params.pixel_op = fx::PixelOp::kCopyKeyed;
    auto cloud = std::make_unique<fx::PointCloud>();
    // An image of key colour only: no points, nothing drawn.
    auto image = std::make_unique<gfx::Texture>();
    EXPECT_EQ(fx::build_point_cloud(image->bytes, 256, 100, 10, -50, -5, 0, 0, *cloud), 0u);
    fx::draw_point_sprites(*cloud, {0, 0, 1400}, {}, {}, *sprite, *frame, params);
    for (std::uint8_t b : frame->bytes) ASSERT_EQ(b, 0);
    // (-50, -5, 0) at depth 1400: divisor 1656, column 160 - 7.73, row 100 - 0.77.
    put(*image, 0, 0, 0x00FFFFFF);
    ASSERT_EQ(fx::build_point_cloud(image->bytes, 256, 100, 10, -50, -5, 0, 0, *cloud), 1u);
    fx::draw_point_sprites(*cloud, {0, 0, 1400}, {}, {}, *sprite, *frame, params);
    // The draw call leaves the last sprite's placement in params. The offset is 50 * 256 / 1656 =
    // 7.73, and 152.27 ends as column 152.
    EXPECT_EQ(params.centre_x, 152);
    EXPECT_EQ(params.centre_y, 99);
    EXPECT_EQ(params.zoom_x, fx::kParticleZoom);
    for (int y = 0; y < 200; ++y)
        for (int x = 0; x < 320; ++x) {
            // The sprite reaches 4 pixels to each side of its centre (152, 99).
            const bool inside = x >= 148 && x <= 156 && y >= 95 && y <= 103;  // 9 x 9
            ASSERT_EQ(frame->at(x, y)[0], inside ? 0xC8 : 0) << x << "," << y;
        }
}

}  // namespace
