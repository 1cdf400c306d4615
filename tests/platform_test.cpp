// Console number formats, zero-filled buffers and file loading from the data folder by DOS name.
#include "core/platform.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "core/demo.h"
#include "core/music.h"
#include "host/console.h"
#include "host/data_folder.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;

// Collects what the console receives, exactly.
class ConsoleCapture {
  public:
    // Console output is redirected into a temporary file for the lifetime of the object, with raw
    // mode on so that bytes such as 0xFE can be compared as they were printed.
    ConsoleCapture() : file_(std::tmpfile()) {
        host::set_raw_console(true);
        host::set_console_stream(file_);
    }
    ~ConsoleCapture() {
        // The console has to let go of the stream before it is closed, or later output would go to
        // a closed file.
        host::set_console_stream(nullptr);
        std::fclose(file_);
    }
    // Reads the file back from its start. The flush and rewind are needed between writing and
    // reading the same stream. Nothing is removed, so a second call would return the earlier text
    // again.
    std::string take() {
        std::fflush(file_);
        std::rewind(file_);
        std::string text;
        char buffer[256];
        std::size_t n;
        while ((n = std::fread(buffer, 1, sizeof buffer, file_)) > 0) text.append(buffer, n);
        return text;
    }

  private:
    std::FILE* file_;
};

TEST(Print, NumberFormats) {
    struct Case {
        std::uint16_t value;
        std::string decimal;
        std::string hex;
    };
    // For example 544 is 2 * 256 + 2 * 16, hence 0220h: hex keeps its leading zeros and decimal
    // has none.
    const Case cases[] = {
        {0, "0", "0000h"},         {5, "5", "0005h"},          {10, "10", "000Ah"},
        {544, "544", "0220h"},     {1000, "1000", "03E8h"},    {10001, "10001", "2711h"},
        {65535, "65535", "FFFFh"}, {0xABCD, "43981", "ABCDh"},
    };
    for (const Case& c : cases) {
        // A new capture for each case, because take() does not empty the file.
        ConsoleCapture out;
        core::print_decimal(c.value);
        core::print_text(" ");
        core::print_hex(c.value);
        EXPECT_EQ(out.take(), c.decimal + " " + c.hex);
    }
}

TEST(Print, StringsAndDigits) {
    ConsoleCapture out;
    const std::uint8_t counted[] = {3, 'V', 'B', 'E', 'x'};
    core::print_counted(counted);
    core::print_digit(7);
    // The literal goes on after its zero byte; printing must stop there, so only ok is expected.
    core::print_zstring("ok\0hidden");
    core::print_newline();
    // A count past the end of the bytes prints only what is there.
    const std::uint8_t short_counted[] = {9, 'a', 'b'};
    core::print_counted(short_counted);
    EXPECT_EQ(out.take(), "VBE7ok\r\nab");
}

TEST(Print, SoundDeviceLine) {
    ConsoleCapture out;
    // The port is printed in the four-digit hex form, 0x220 as 0220h, while the IRQ and DMA
    // numbers are plain decimal.
    core::print_sound_device("Sound Blaster 16", 0x220, 5, 1);
    EXPECT_EQ(out.take(),
              "      \xFE Sound device found: Sound Blaster 16 Port-0220h IRQ-5 DMA-1\r\n");
}

TEST(AllocateBuffer, ClearsAReusedBlock) {
    // Each round dirties a block, frees it and asks for a buffer of the same size, which gives the
    // allocator the chance to hand the same memory back. Every byte must then read 0, not 0xA5.
    for (int round = 0; round < 3; ++round) {
        core::Block dirty = core::alloc_block(64000);
        ASSERT_NE(dirty.data, nullptr);
        std::fill(dirty.data, dirty.data + 64000, 0xA5);
        core::free_block(dirty);
        std::uint8_t* clean = core::allocate_buffer(64000);
        for (int i = 0; i < 64000; ++i) ASSERT_EQ(clean[i], 0) << "byte " << i;
        // allocate_buffer returns a bare pointer, so the block is put together again with its size
        // for free_block.
        core::Block done{clean, 64000};
        core::free_block(done);
    }
}

TEST(AllocBlock, FailsWhenTheBlockTableIsFull) {
    std::vector<core::Block> blocks;
    // One pass more than kMaxBlocks, so that the loop ends even if the table never reports itself
    // full.
    for (int i = 0; i <= core::kMaxBlocks; ++i) {
        core::Block b = core::alloc_block(16);
        if (b.data == nullptr) break;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data) % core::kPageSize, 0u);
        blocks.push_back(b);
    }
    ASSERT_LE(blocks.size(), std::size_t(core::kMaxBlocks));
    EXPECT_EQ(core::alloc_block(16).data, nullptr);
    // A freed block's slot is free again.
    core::free_block(blocks.back());
    // Dropped from the list because it is already freed; the loop at the end frees what remains.
    blocks.pop_back();
    core::Block again = core::alloc_block(16);
    EXPECT_NE(again.data, nullptr);
    blocks.push_back(again);
    for (core::Block& b : blocks) core::free_block(b);
}

TEST(AllocateBuffer, FailureEndsTheProgramWithItsLine) {
    // The statement runs in a child process, so the filled table and the exit do not reach the
    // other tests. With no slot left even 16 bytes cannot be had. The match is made on stderr,
    // hence the redirected console, and the dot in the pattern stands for the marker byte.
    EXPECT_EXIT(
        {
            host::set_console_stream(stderr);
            host::set_raw_console(true);
            while (core::alloc_block(16).data != nullptr) {
            }
            core::allocate_buffer(16);
        },
        ::testing::ExitedWithCode(1), "^    . Allocate memory ERROR!!!\r\n$");
}

// Gives each test its own temporary data folder, whose names differ in case, include a subfolder
// and include a directory that looks like a picture file.
class DataFolder : public ::testing::Test {
  protected:
    void SetUp() override {
        folder_ = testing_support::make_temp_dir("sunrise-data");
        ASSERT_FALSE(folder_.empty());
        fs::create_directories(folder_ / "sub");
        write("UFOFLOW.BMP", "ufo");
        write("Ve'Nor.bmp", "venor");
        // This name and the next differ only in case, so the fixture needs a file system that
        // keeps them as two files.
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
    // The temporary stream closes at the end of the statement, so the file is complete before a
    // test reads it.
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
    // An exact spelling wins over any other. Exact.Bin matches neither file exactly, and EXACT.BIN
    // sorts before exact.bin because E (0x45) comes before e (0x65).
    const Case cases[] = {
        {"UFOflow.bmp", "ufo"},
        {"ufoflow.bmp", "ufo"},
        {"ve'nor.bmp", "venor"},
        {"VE'NOR.BMP", "venor"},
        {"exact.bin", "lower"},
        {"EXACT.BIN", "upper"},
        {"Exact.Bin", "upper"},  // no exact spelling: the first in name order
        {"missing.bmp", nullptr},
        {"dir.bmp", nullptr},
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
        const auto bytes = host::read_data_file(c.name);
        if (c.contents == nullptr) {
            EXPECT_FALSE(bytes) << c.name;
        } else {
            // Has to stop the test on failure, since the next line dereferences the result.
            ASSERT_TRUE(bytes) << c.name;
            EXPECT_EQ(std::string(bytes->begin(), bytes->end()), c.contents) << c.name;
        }
    }
}

TEST_F(DataFolder, LoadsWholeFiles) {
    const auto kept = core::load_file("ufoflow.BMP");
    EXPECT_EQ(std::string(kept.begin(), kept.end()), "ufo");
    // Unlike load_file, whose result is not freed here, this returns a block from alloc_block's
    // kind that the caller hands to free_block.
    core::Block temp = core::load_file_temp("Ve'nor.bmp");
    ASSERT_NE(temp.data, nullptr);
    EXPECT_EQ(std::string(temp.data, temp.data + temp.size), "venor");
    core::free_block(temp);
}

TEST_F(DataFolder, MissingFileEndsTheProgram) {
    // The console goes to stderr here so the death test can see the line.
    EXPECT_EXIT(
        {
            host::set_console_stream(stderr);
            host::set_raw_console(true);
            core::load_file("Plamy.bmp");
        },
        ::testing::ExitedWithCode(1), "^    . File Not Found : PLAMY\\.BMP\r\n$");
    // The file exists in the subfolder, yet a name with a separator is refused here too, and the
    // message shows the requested name in upper case.
    EXPECT_EXIT(
        {
            host::set_console_stream(stderr);
            host::set_raw_console(true);
            core::load_file_temp("sub/inner.bmp");
        },
        ::testing::ExitedWithCode(1), "File Not Found : SUB/INNER\\.BMP");
}

}  // namespace
