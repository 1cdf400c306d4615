// Terminal and stdin bytes turned into BIOS keys; the queue as the demo reads it.
#include "host/native/keyboard.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <poll.h>
#include <pty.h>
#include <termios.h>
#include <unistd.h>

#include <chrono>
#include <string>
#include <vector>

#include "host/machine/pause.h"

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
        // A sequence that never ends is no key once it is longer than any key's.
        {"\x1b[" + std::string(29, '1'), true, 0, 0, 0},
        {"\x1b[" + std::string(40, '1'), true, 32, 0, 0},
        {"\x1b[" + std::string(40, '1'), false, 32, 0, 0},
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

// A terminal of our own: what is written to `typist` arrives as typed keys on `fd`.
struct Terminal {
    int typist = -1, fd = -1;
    Terminal() {
        if (openpty(&typist, &fd, nullptr, nullptr, nullptr) != 0) return;
        termios t{};
        tcgetattr(fd, &t);
        cfmakeraw(&t);  // key mode: bytes as they come
        tcsetattr(fd, TCSANOW, &t);
    }
    ~Terminal() {
        host::keyboard_reset();
        if (fd >= 0) close(fd);
        if (typist >= 0) close(typist);
    }
    // Types the bytes and returns once they have reached the terminal's input.
    void type(const std::string& bytes) const {
        ASSERT_EQ(write(typist, bytes.data(), bytes.size()), ssize_t(bytes.size()));
        pollfd p{fd, POLLIN, 0};
        ASSERT_EQ(poll(&p, 1, 5000), 1);
    }
};

std::uint8_t scan_of(const std::optional<host::Key>& key) {
    return key ? key->scan : 0;
}

TEST(TerminalKeys, AKeyTypedAfterThePollIsSeenByTheNext) {
    const Terminal t;
    ASSERT_GE(t.fd, 0);
    host::keyboard_reset();
    host::keyboard_use_input(t.fd, true);
    for (const char* key : {"q", "\x1b"}) {
        SCOPED_TRACE(testing::PrintToString(std::string(key)));
        // The frame's poll finds nothing; the key comes before the frame's flush.
        EXPECT_FALSE(host::peek_key());
        t.type(key);
        host::flush_keys();
        EXPECT_EQ(scan_of(host::peek_key()), key[0] == 'q' ? 0x10 : host::kScanEsc);
        host::flush_keys();
        EXPECT_FALSE(host::peek_key());
    }
}

TEST(TerminalKeys, KeysTypedWithinOneFrameAreOneKey) {
    const Terminal t;
    ASSERT_GE(t.fd, 0);
    host::keyboard_reset();
    host::keyboard_use_input(t.fd, true);
    std::string downs;
    for (int i = 0; i < 10; ++i) downs += "\x1b[B";
    t.type(downs);
    EXPECT_EQ(scan_of(host::peek_key()), host::kScanDown);
    host::flush_keys();  // the other nine go with the type-ahead
    EXPECT_FALSE(host::peek_key());
}

// While the show runs, Pause and the controls are the host's: the show sees only its own keys.
// Before, in the menus, they are keys like any other.
TEST(TerminalKeys, TheHostsKeysNeverReachTheShow) {
    const Terminal t;
    ASSERT_GE(t.fd, 0);
    host::keyboard_reset();
    host::keyboard_use_input(t.fd, true);
    host::take_controls();
    const std::string hosts = "\ti\x1b[C\x1b[D\x1b[6~\x1b[5~\x1b[H\x1b[1~p";
    host::set_quit_acts_as_esc(true);
    t.type(hosts + "\x1b[B");
    EXPECT_EQ(scan_of(host::peek_key()), host::kScanDown);
    using C = host::Control;
    const std::vector<C> asked = {C::kStepForward,   C::kStepBack,  C::kNextScene,
                                  C::kPreviousScene, C::kFirstTick, C::kFirstTick};
    EXPECT_EQ(host::take_controls(), asked);
    EXPECT_FALSE(host::overlay_shown()) << "Tab and I each switch the overlay";
    EXPECT_TRUE(host::pause_requested());
    host::cancel_pause();
    host::flush_keys();

    host::set_quit_acts_as_esc(false);
    t.type("\t");
    EXPECT_EQ(scan_of(host::peek_key()), 0x0F);
    EXPECT_TRUE(host::take_controls().empty());
}

// Input that holds no keys, endlessly: each poll reads a bounded share of it and returns.
TEST(KeyInput, APollEndsWhateverTheInputHolds) {
    struct Case {
        const char* what;
        std::string bytes;  // written to a file
        bool endless;       // /dev/zero instead
    };
    const Case cases[] = {
        {"zero bytes", "", true},
        {"an escape sequence that never ends", "\x1b[" + std::string(200000, '1'), false},
        {"control bytes", std::string(200000, '\x01'), false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        int fd = -1;
        if (c.endless) {
            fd = open("/dev/zero", O_RDONLY | O_CLOEXEC);
        } else {
            char name[] = "/tmp/sunrise-keys-XXXXXX";
            fd = mkstemp(name);
            unlink(name);
            ASSERT_EQ(write(fd, c.bytes.data(), c.bytes.size()), ssize_t(c.bytes.size()));
            lseek(fd, 0, SEEK_SET);
        }
        ASSERT_GE(fd, 0);
        host::keyboard_reset();
        host::keyboard_use_input(fd, false);
        const auto start = std::chrono::steady_clock::now();
        off_t before = 0;
        for (int poll = 0; poll < 50; ++poll) {
            const std::optional<host::Key> key = host::peek_key();
            host::flush_keys();
            const off_t now = lseek(fd, 0, SEEK_CUR);
            if (!c.endless) {
                EXPECT_LE(now - before, 1024) << "poll " << poll;
            }
            before = now;
            // Past the first 32 bytes of the endless sequence its digits are keys again.
            if (key) {
                EXPECT_EQ(key->character, '1') << "poll " << poll;
            }
        }
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2));
        // A quit request is seen at the next poll too.
        host::request_quit();
        EXPECT_EQ(scan_of(host::peek_key()), host::kScanEsc);
        host::keyboard_reset();
        close(fd);
    }
}

}  // namespace
