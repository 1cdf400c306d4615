// The data folder: file names matched whatever their case, never a path.
#include "host/machine/data_folder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;

class DataFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing_support::make_temp_dir("sunrise-data");
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_ / "sub");
        write("UFOFLOW.BMP", "ufo");
        write("Ve'Nor.bmp", "venor");
        write("exact.bin", "lower");
        write("EXACT.BIN", "upper");
        write("sub/inner.bmp", "inner");
        fs::create_directories(folder_ / "dir.bmp");
        host::set_data_dir(folder_.string());
    }
    void TearDown() override {
        host::set_data_dir("");
        fs::remove_all(folder_);
    }
    void write(const std::string& name, const std::string& text) {
        std::ofstream(folder_ / name, std::ios::binary) << text;
    }
    fs::path folder_;
};

TEST_F(DataFolder, FindsNamesWhateverTheirCase) {
    struct Case {
        const char* name;
        const char* contents;  // nullptr: not found
    };
    const Case cases[] = {
        {"UFOflow.bmp", "ufo"},
        {"ufoflow.bmp", "ufo"},
        {"ve'nor.bmp", "venor"},
        {"VE'NOR.BMP", "venor"},
        {"exact.bin", "lower"},
        {"EXACT.BIN", "upper"},
        {"Exact.Bin", "upper"},  // no exact spelling: the first in name order
        {"missing.bmp", nullptr},
        // A name is never a path.
        {"sub/inner.bmp", nullptr},
        {"sub\\inner.bmp", nullptr},
        {"../sub/inner.bmp", nullptr},
        {"..", nullptr},
        {".", nullptr},
        {"", nullptr},
        {"/etc/passwd", nullptr},
    };
    for (const Case& c : cases) {
        const platform::FileRead read = host::read_data_file(c.name, 1000);
        if (c.contents == nullptr) {
            EXPECT_EQ(read.status, platform::FileRead::Status::kMissing) << c.name;
        } else {
            ASSERT_EQ(read.status, platform::FileRead::Status::kOk) << c.name;
            EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), c.contents) << c.name;
        }
    }
}

// An entry of the name that is not a file is reported for what it is, not taken for a missing
// file; a regular file of the same name in another case is still preferred to it.
TEST_F(DataFolder, AFolderOfTheNameIsReportedNotSkipped) {
    platform::FileRead read = host::read_data_file("DIR.BMP", 1000);
    EXPECT_EQ(read.status, platform::FileRead::Status::kUnreadable);
    EXPECT_EQ(read.path, (folder_ / "dir.bmp").string());
    EXPECT_EQ(read.reason, "it is a folder");
    write("Dir.bmp", "file");
    read = host::read_data_file("dir.bmp", 1000);
    ASSERT_EQ(read.status, platform::FileRead::Status::kOk);
    EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), "file");
}

}  // namespace
