// Terminal and stdin bytes turned into BIOS keys; the queue as the demo reads it.
#include "host/keyboard.h"

#include <gtest/gtest.h>

#include <string>

namespace {

TEST(DecodeKey, TerminalBytesBecomeBiosKeys) {
    struct Case {
        std::string bytes;
        bool more_may_come;
        std::size_t used;
        std::uint8_t scan;
        std::uint8_t character;
    };
    const Case cases[] = {
        {"1", true, 1, 0x02, '1'},
        {"9", true, 1, 0x0A, '9'},
        {"0", true, 1, 0x0B, '0'},
        {"\r", true, 1, 0x1C, 0x0D},
        {"\n", true, 1, 0x1C, 0x0D},
        {"a", true, 1, 0x1E, 'a'},
        {"Q", true, 1, 0x10, 'Q'},
        {" ", true, 1, 0x39, ' '},
        {"\x1b[A", true, 3, 0x48, 0},
        {"\x1b[B2", true, 3, 0x50, 0},
        {"\x1bOA", true, 3, 0x48, 0},  // application cursor mode
        {"\x1b[D", true, 3, 0x4B, 0},
        {"\x1b[5~", true, 4, 0x49, 0},
        {"\x1b[1;5A", true, 6, 0x48, 0},  // Ctrl+Up is still Up
        {"\x1b[99~", true, 5, 0, 0},      // a sequence that is no key is skipped whole
        {"\x1b", false, 1, 0x01, 0x1B},   // a lone Esc
        {"\x1b", true, 0, 0, 0},          // or the start of a sequence: wait
        {"\x1b[", true, 0, 0, 0},
        {"\x1b[", false, 1, 0x01, 0x1B},
        {"\x1b"
         "1",
         true, 1, 0x01, 0x1B},    // Esc, then 1
        {"\x01", true, 1, 0, 0},  // a control byte is no key
    };
    for (const Case& c : cases) {
        host::Key key{0xEE, 0xEE};
        const auto* data = reinterpret_cast<const std::uint8_t*>(c.bytes.data());
        const std::size_t used = host::decode_key({data, c.bytes.size()}, c.more_may_come, key);
        EXPECT_EQ(used, c.used) << testing::PrintToString(c.bytes);
        if (used == 0) continue;
        EXPECT_EQ(key.scan, c.scan) << testing::PrintToString(c.bytes);
        EXPECT_EQ(key.character, c.character) << testing::PrintToString(c.bytes);
    }
}

TEST(KeyQueue, PeekWaitFlushAndQuit) {
    host::keyboard_reset();
    EXPECT_FALSE(host::peek_key());
    host::push_key({0x03, '2'});
    host::push_key({0x04, '3'});
    ASSERT_TRUE(host::peek_key());
    EXPECT_EQ(host::peek_key()->scan, 0x03);  // peeking takes nothing
    EXPECT_EQ(host::wait_key().scan, 0x03);
    EXPECT_EQ(host::wait_key().scan, 0x04);
    host::push_key({0x05, '4'});
    host::flush_keys();
    EXPECT_FALSE(host::peek_key());
    // With no input source at all, waiting ends at once instead of hanging.
    EXPECT_TRUE(host::input_ended());
    EXPECT_EQ(host::wait_key().scan, 0);

    host::request_quit();
    EXPECT_TRUE(host::quit_requested());
    EXPECT_EQ(host::peek_key()->scan, host::kScanEsc);
    EXPECT_EQ(host::wait_key().scan, host::kScanEsc);
    host::keyboard_reset();
    EXPECT_FALSE(host::quit_requested());
}

}  // namespace
