// Whole data files with their "File Not Found" line, zero-filled buffers, the sound device line.
#include "core/files.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>

#include "core/music.h"
#include "fake_platform.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// The port is expected as four hex digits, 0x220 giving 0220h, while IRQ and DMA are printed
// without padding.
TEST(Print, SoundDeviceLine) {
    testing_support::RecordingConsole out;
    core::print_sound_device(out, "Sound Blaster 16", 0x220, 5, 1);
    EXPECT_EQ(out.take(),
              "      \xFE Sound device found: Sound Blaster 16 Port-0220h IRQ-5 DMA-1\r\n");
}

// Fresh memory often happens to be zero, which would hide a missing clear. Each round therefore
// fills a block with 0xA5 and frees it, then asks for the same size, so that the allocator can
// hand the dirty memory back.
TEST(AllocateBuffer, ClearsAReusedBlock) {
    testing_support::RecordingConsole console;
    for (int round = 0; round < 3; ++round) {
        platform::Block dirty = platform::alloc_block(64000);
        ASSERT_NE(dirty.data, nullptr);
        std::fill(dirty.data, dirty.data + 64000, 0xA5);
        platform::free_block(dirty);
        std::uint8_t* clean = core::allocate_buffer(console, 64000);
        for (int i = 0; i < 64000; ++i) ASSERT_EQ(clean[i], 0) << "byte " << i;
        // allocate_buffer returns a bare pointer, so the block is put together again with its size
        // before it can be freed.
        platform::Block done{clean, 64000};
        platform::free_block(done);
    }
}

// Takes 16-byte blocks until none is left, so that the next request of the same size must fail.
TEST(AllocateBuffer, FailureEndsTheStartUpWithItsLine) {
    testing_support::RecordingConsole console;
    std::vector<platform::Block> held;
    for (platform::Block b; (b = platform::alloc_block(16)).data != nullptr;) held.push_back(b);
    EXPECT_THROW(core::allocate_buffer(console, 16), platform::Exit);
    // Returned before the test ends, since later tests in this process need the allocator too.
    for (platform::Block& b : held) platform::free_block(b);
    EXPECT_EQ(console.take(), "    \xFE Allocate memory ERROR!!!\r\n");
}

class DataFiles : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing_support::make_temp_dir("sunrise-data");
        // With an empty path the files below would be created in the current directory, so set-up
        // stops here.
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_ / "sub");
        // The stored names differ in letter case from those the tests ask for. Each stream is a
        // temporary that closes at the end of its statement, so the file is complete before a
        // load.
        std::ofstream(folder_ / "UFOFLOW.BMP", std::ios::binary) << "ufo";
        std::ofstream(folder_ / "Ve'Nor.bmp", std::ios::binary) << "venor";
        std::ofstream(folder_ / "sub/inner.bmp", std::ios::binary) << "inner";
        machine_.files.set_folder(folder_);
    }
    void TearDown() override { fs::remove_all(folder_); }
    fs::path folder_;
    testing_support::FakePlatform machine_;
};

// Covers both ways of loading: load_file gives a container that cleans up after itself,
// load_file_temp a block that the caller must free.
TEST_F(DataFiles, LoadsWholeFiles) {
    const auto kept = core::load_file(machine_.platform, "ufoflow.BMP", core::kPictureFile);
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "ufo");
    platform::Block temp =
        core::load_file_temp(machine_.platform, "Ve'nor.bmp", core::kPictureFile);
    ASSERT_NE(temp.data, nullptr);
    EXPECT_EQ(std::string(temp.data, temp.data + temp.size), "venor");
    platform::free_block(temp);
    EXPECT_EQ(machine_.console.take(), "");
}

TEST_F(DataFiles, MissingFileEndsTheStartUpWithItsNameInCapitals) {
    struct Case {
        const char* name;
        const char* line;
    };
    // The second file does exist in the folder, yet a name with a folder part is expected to be
    // reported as missing.
    const Case cases[] = {
        {"Plamy.bmp", "    \xFE File Not Found : PLAMY.BMP\r\n"},
        {"sub/inner.bmp", "    \xFE File Not Found : SUB/INNER.BMP\r\n"},
    };
    for (const Case& c : cases) {
        EXPECT_THROW(core::load_file_temp(machine_.platform, c.name, core::kPictureFile),
                     platform::Exit)
            << c.name;
        EXPECT_EQ(machine_.console.take(), c.line);
    }
    // Each miss also asks the files to say whether the folder itself is missing.
    EXPECT_EQ(machine_.files.missing_reports, 2);
}

}  // namespace
