// The console's number and string formats, and the platform's memory blocks.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "fake_platform.h"
#include "platform/memory.h"
#include "platform/platform.h"

namespace {

// Decimal comes out without padding, hex as four upper-case digits and an h. 43981 lies above
// 32767, so reading the value as signed would print a negative number.
TEST(Print, NumberFormats) {
    struct Case {
        std::uint16_t value;
        std::string decimal;
        std::string hex;
    };
    const Case cases[] = {
        {0, "0", "0000h"},         {5, "5", "0005h"},          {10, "10", "000Ah"},
        {544, "544", "0220h"},     {1000, "1000", "03E8h"},    {10001, "10001", "2711h"},
        {65535, "65535", "FFFFh"}, {0xABCD, "43981", "ABCDh"},
    };
    for (const Case& c : cases) {
        testing_support::RecordingConsole out;
        out.print_decimal(c.value);
        out.print_text(" ");
        out.print_hex(c.value);
        EXPECT_EQ(out.take(), c.decimal + " " + c.hex);
    }
}

TEST(Print, StringsAndDigits) {
    testing_support::RecordingConsole out;
    // The leading 3 is the length, so the x after the third character must not appear in the
    // output.
    const std::uint8_t counted[] = {3, 'V', 'B', 'E', 'x'};
    out.print_counted(counted);
    out.print_digit(7);
    out.print_zstring("ok\0hidden");
    out.print_newline();
    // A count past the end of the bytes prints only what is there.
    const std::uint8_t short_counted[] = {9, 'a', 'b'};
    out.print_counted(short_counted);
    EXPECT_EQ(out.take(), "VBE7ok\r\nab");
}

TEST(FatalExit, PrintsItsLineAndEndsWithCodeOne) {
    testing_support::RecordingConsole out;
    // fatal_exit ends by throwing platform::Exit, so a normal return reaches FAIL. The line itself
    // goes to the console and the exception's message stays empty.
    try {
        platform::fatal_exit(out, "    \xFE Module ERROR!!!\r\n");
        FAIL() << "fatal_exit returned";
    } catch (const platform::Exit& exit) {
        EXPECT_EQ(exit.code, 1);
        EXPECT_TRUE(exit.message.empty());
    }
    EXPECT_EQ(out.take(), "    \xFE Module ERROR!!!\r\n");
    EXPECT_EQ(out.flushes(), 1);
}

TEST(AllocBlock, FailsWhenTheBlockTableIsFull) {
    std::vector<platform::Block> blocks;
    // The bound allows one pass more than the table has slots: without a limit in alloc_block the
    // loop still ends, and the size check below fails.
    for (int i = 0; i <= platform::kMaxBlocks; ++i) {
        platform::Block b = platform::alloc_block(16);
        if (b.data == nullptr) break;
        EXPECT_EQ(reinterpret_cast<std::uintptr_t>(b.data) % platform::kPageSize, 0u);
        blocks.push_back(b);
    }
    ASSERT_LE(blocks.size(), std::size_t(platform::kMaxBlocks));
    EXPECT_EQ(platform::alloc_block(16).data, nullptr);
    // A freed block's slot is free again.
    platform::free_block(blocks.back());
    // The freed entry must leave the list, or the last loop would free it a second time.
    blocks.pop_back();
    platform::Block again = platform::alloc_block(16);
    EXPECT_NE(again.data, nullptr);
    blocks.push_back(again);
    // The table outlives this test, so its slots are given back for later tests in the same
    // process.
    for (platform::Block& b : blocks) platform::free_block(b);
}

}  // namespace
