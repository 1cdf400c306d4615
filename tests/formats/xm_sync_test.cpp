// The XM scanner's count of what a module's file holds of the instruments and samples it
// declares, for files cut short anywhere after their patterns.
#include "formats/xm_sync.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "xm_writer/xm_writer.h"

namespace {

using Bytes = std::vector<std::uint8_t>;

xm_writer::XmSample sample(std::size_t frames, bool sixteen_bit) {
    xm_writer::XmSample s;
    s.sixteen_bit = sixteen_bit;
    s.data.assign(frames, 3);
    return s;
}

// Three instruments: two 16-bit samples of 200 and 100 bytes, one 8-bit sample of 30 bytes, and
// none. Each instrument header is 263 bytes, each sample header 40.
xm_writer::XmModule three_instruments() {
    xm_writer::XmModule m;
    m.channels = 2;
    m.orders = {0};
    m.patterns.emplace_back(4, 2);
    m.instruments.resize(3);
    m.instruments[0].samples = {sample(100, true), sample(50, true)};
    m.instruments[1].samples = {sample(30, false)};
    return m;
}

TEST(XmContents, CountsWhatAFileCutShortStillHolds) {
    const xm_writer::XmModule module = three_instruments();
    const Bytes whole = xm_writer::write_xm(module);
    xm_writer::XmModule bare = module;
    bare.instruments.clear();
    const std::size_t p = xm_writer::write_xm(bare).size();  // where the instruments start
    const std::size_t second = p + 263 + 2 * 40 + 300, third = second + 263 + 40 + 30;
    ASSERT_EQ(whole.size(), third + 263);

    struct Case {
        const char* what;
        std::size_t size;
        formats::XmContents want;
    };
    const Case cases[] = {
        {"whole", whole.size(), {3, 3, 3, 3}},
        {"no instruments", p, {3, 0, 0, 0}},
        {"a few bytes of the first header", p + 20, {3, 0, 0, 0}},
        {"the first header up to its sample count", p + 100, {3, 0, 2, 0}},
        {"the sample headers cut", p + 263 + 50, {3, 0, 2, 0}},
        {"inside the first sample", p + 263 + 80 + 10, {3, 0, 2, 0}},
        {"inside the second sample", p + 263 + 80 + 299, {3, 0, 2, 1}},
        {"after the first instrument", second, {3, 1, 2, 2}},
        {"one byte short of the second instrument", third - 1, {3, 1, 3, 2}},
        // An instrument without samples is read no further than its sample count.
        {"the empty instrument's header cut after its sample count", third + 29, {3, 3, 3, 3}},
        {"the empty instrument's header cut before it", third + 28, {3, 2, 3, 3}},
    };
    for (const Case& c : cases) {
        const Bytes cut(whole.begin(), whole.begin() + std::ptrdiff_t(c.size));
        std::string why;
        const auto scan = formats::scan_xm(cut, &why);
        ASSERT_TRUE(scan) << c.what << ": " << why;
        const formats::XmContents& got = scan->contents;
        EXPECT_EQ(got.instruments_declared, c.want.instruments_declared) << c.what;
        EXPECT_EQ(got.instruments_whole, c.want.instruments_whole) << c.what;
        EXPECT_EQ(got.samples_declared, c.want.samples_declared) << c.what;
        EXPECT_EQ(got.samples_whole, c.want.samples_whole) << c.what;
        EXPECT_EQ(got.whole(), c.size >= third + 29) << c.what;
    }
}

// Counts in the headers that the file cannot hold are counted as missing, never read past it.
TEST(XmContents, ImpossibleCountsAreMissingParts) {
    Bytes bytes = xm_writer::write_xm(three_instruments());
    xm_writer::XmModule bare = three_instruments();
    bare.instruments.clear();
    const std::size_t p = xm_writer::write_xm(bare).size();
    struct Case {
        const char* what;
        std::size_t at;  // a 16- or 32-bit field set to its largest value
        int width;
        formats::XmContents want;
    };
    const Case cases[] = {
        {"65535 instruments", 72, 2, {65535, 3, 3, 3}},
        {"an instrument header of 4 GiB", p, 4, {3, 0, 2, 0}},
        {"65535 samples", p + 27, 2, {3, 0, 65535, 0}},
        {"a sample of 4 GiB", p + 263, 4, {3, 0, 2, 0}},
    };
    for (const Case& c : cases) {
        Bytes b = bytes;
        for (int i = 0; i < c.width; ++i) b[c.at + std::size_t(i)] = 0xFF;
        const auto scan = formats::scan_xm(b);
        ASSERT_TRUE(scan) << c.what;
        EXPECT_EQ(scan->contents.instruments_declared, c.want.instruments_declared) << c.what;
        EXPECT_EQ(scan->contents.instruments_whole, c.want.instruments_whole) << c.what;
        EXPECT_EQ(scan->contents.samples_declared, c.want.samples_declared) << c.what;
        EXPECT_EQ(scan->contents.samples_whole, c.want.samples_whole) << c.what;
    }
}

}  // namespace
