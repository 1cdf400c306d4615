// The console seen on a terminal: code page 437 turned into UTF-8, CR LF into new lines.
#include "host/machine/console.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

namespace {

TEST(Console, TranslatesTheLogForATerminal) {
    struct Case {
        std::string bytes;
        std::string text;
    };
    const Case cases[] = {
        {"    \xFE FPS: 70\r\n", "    ■ FPS: 70\n"},
        {"\r\n\r\n", "\n\n"},
        {"a\rb", "a\rb"},  // a lone CR stays a CR
        {"a\nb", "a\nb"},
        {"\x80\x81\xB3\xC4\xDB\xE1\xF8\xFD", "Çü│─█ß°²"},
        {"\xFF", "\u00A0"},
    };
    for (const Case& c : cases) {
        host::ConsoleTranslator t;
        EXPECT_EQ(t.feed(c.bytes) + t.finish(), c.text) << c.bytes;
    }
}

TEST(Console, CrLfSplitBetweenWrites) {
    host::ConsoleTranslator t;
    std::string out = t.feed("line\r");
    out += t.feed("\nnext\r");
    out += t.feed("x");
    out += t.finish();
    EXPECT_EQ(out, "line\nnext\rx");
}

TEST(Console, UpperHalfIsOneDistinctCharacterPerByte) {
    std::set<std::string> seen;
    for (int b = 0x80; b <= 0xFF; ++b) {
        const std::string_view s = host::cp437_to_utf8(static_cast<unsigned char>(b));
        // One UTF-8 sequence: a lead byte of 2 or 3 bytes and nothing after it.
        ASSERT_GE(s.size(), 2u) << std::hex << b;
        const unsigned char lead = static_cast<unsigned char>(s[0]);
        const std::size_t length = lead >= 0xE0 ? 3 : 2;
        EXPECT_EQ(s.size(), length) << std::hex << b;
        seen.insert(std::string(s));
    }
    EXPECT_EQ(seen.size(), 128u);
}

}  // namespace
