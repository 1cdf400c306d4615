// F12's pictures: the names they take and the files they keep.
#include "host/native/screenshot.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>

#include "host/native/png_file.h"
#include "program_run.h"

namespace {

TEST(Screenshots, NeverReplaceAFile) {
    const std::filesystem::path dir = testing_support::make_temp_dir();
    ASSERT_FALSE(dir.empty());
    const std::string d = dir.string();
    auto touch = [&](const char* name) { std::ofstream(dir / name) << "mine"; };
    EXPECT_EQ(host::free_screenshot_name(d), d + "/sunrise-0001");
    // Either file of a pair takes its number.
    touch("sunrise-0001-scaled.png");
    EXPECT_EQ(host::free_screenshot_name(d), d + "/sunrise-0002");
    touch("sunrise-0002.png");
    EXPECT_EQ(host::free_screenshot_name(d), d + "/sunrise-0003");

    // A file that is to be kept is neither replaced nor touched; a free name is written.
    const std::uint8_t pixels[4 * 2] = {0, 0, 255, 0, 255, 0, 0, 0};
    const std::string taken = (dir / "sunrise-0001-scaled.png").string();
    EXPECT_FALSE(
        host::write_png(taken, pixels, 2, 1, 8, host::PngSource::kBgrx, host::PngExisting::kKeep));
    EXPECT_EQ(testing_support::slurp(taken), "mine");
    const std::string free = d + "/sunrise-0003.png";
    EXPECT_TRUE(
        host::write_png(free, pixels, 2, 1, 8, host::PngSource::kBgrx, host::PngExisting::kKeep));
    EXPECT_EQ(testing_support::slurp(free).substr(1, 3), "PNG");
    // A dump replaces its file.
    EXPECT_TRUE(host::write_png(taken, pixels, 2, 1, 8, host::PngSource::kBgrx));
    EXPECT_EQ(testing_support::slurp(taken).substr(1, 3), "PNG");

    // With every number taken there is no name, rather than the last one again.
    for (int i = 1; i <= 9999; ++i) {
        char name[32];
        std::snprintf(name, sizeof name, "sunrise-%04d.png", i);
        touch(name);
    }
    EXPECT_EQ(host::free_screenshot_name(d), "");
    std::filesystem::remove_all(dir);
}

}  // namespace
