// The program with too little memory: whatever allocation fails, the start-up ends with the one
// line for it and exit code 1, never an abort.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"
#include "xm_writer/xm_writer.h"

namespace {

namespace fs = std::filesystem;
using testing_support::ends_with;

const std::string kAllocationLine = "    \xFE Allocate memory ERROR!!!\r\n";
const std::string kShowEnd = "    \xFE FPS: 70\r\n";

#if defined(__SANITIZE_ADDRESS__)
constexpr bool kAddressSanitizer = true;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer)
constexpr bool kAddressSanitizer = true;
#else
constexpr bool kAddressSanitizer = false;
#endif
#else
constexpr bool kAddressSanitizer = false;
#endif

struct Outcome {
    int kib = 0;  // the address space allowed
    int exit_code = -1;
    std::string out, err;
};

// The show under each limit of address space from `from` to `to` KiB, in steps of `step`.
std::vector<Outcome> sweep(int from, int to, int step, const std::string& args) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-memory");
    const std::string d = dir.string();
    testing_support::run_program(
        "for v in $(seq " + std::to_string(from) + " " + std::to_string(step) + " " +
        std::to_string(to) + "); do (ulimit -v $v; exec PROGRAM --raw-console --headless --auto " +
        "--ticks 5 --data '" SUNRISE_DATA_DIR "' " + args + ") >'" + d + "/out.'$v 2>'" + d +
        "/err.'$v; echo $? >'" + d + "/rc.'$v; done");
    std::vector<Outcome> outcomes;
    for (int v = from; v <= to; v += step) {
        const std::string n = std::to_string(v);
        // atoi: an empty or missing file reads as 0.
        Outcome o{v, std::atoi(testing_support::slurp(dir / ("rc." + n)).c_str()),
                  testing_support::slurp(dir / ("out." + n)),
                  testing_support::slurp(dir / ("err." + n))};
        outcomes.push_back(o);
    }
    fs::remove_all(dir);
    return outcomes;
}

// Below some limit the system cannot even load the program; above it each run either ends with
// the allocation line or plays the show, and both happen.
void expect_only_the_line_or_the_show(const std::vector<Outcome>& outcomes,
                                      const std::string& after) {
    bool program_ran = false, refused = false, refused_after = false;
    for (const Outcome& o : outcomes) {
        const std::string at = std::to_string(o.kib) + " KiB";
        if (!program_ran && o.exit_code == 127 &&
            o.err.find("error while loading shared libraries") != std::string::npos)
            continue;
        program_ran = true;
        if (o.exit_code == 1) {
            EXPECT_TRUE(ends_with(o.out, kAllocationLine))
                << at << ":\n"
                << testing::PrintToString(o.out) << o.err;
            refused = true;
            refused_after = refused_after || o.out.find(after) != std::string::npos;
        } else {
            EXPECT_EQ(o.exit_code, 0) << at << ":\n" << testing::PrintToString(o.out) << o.err;
            EXPECT_TRUE(ends_with(o.out, kShowEnd)) << at;
        }
    }
    EXPECT_TRUE(refused) << "no limit was low enough to refuse an allocation";
    EXPECT_TRUE(refused_after) << "no allocation failed after " << testing::PrintToString(after);
    ASSERT_FALSE(outcomes.empty());
    EXPECT_EQ(outcomes.back().exit_code, 0) << "the highest limit must leave room for the show";
}

TEST(OutOfMemory, TheStartUpEndsWithTheAllocationLine) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
    // The buffers, pictures and tables take some 42 MiB.
    expect_only_the_line_or_the_show(sweep(16000, 60000, 1000, ""), "");
}

// A module of 8 MB of samples: the file, the copy the player is given and the player's own.
TEST(OutOfMemory, AModuleThePlayerCannotHoldEndsWithTheAllocationLine) {
    if (kAddressSanitizer)
        GTEST_SKIP() << "AddressSanitizer needs more address space than any limit here";
    const fs::path dir = testing_support::make_temp_dir("sunrise-memory-module");
    xm_writer::XmModule m;
    m.channels = 1;
    m.orders = {0};
    m.patterns.emplace_back(16, 1);
    m.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
    xm_writer::XmInstrument instrument;
    instrument.samples.emplace_back().data.assign(4'000'000, 100);
    m.instruments.push_back(instrument);
    std::string error;
    ASSERT_TRUE(xm_writer::write_xm_file(m, (dir / "big.xm").string(), error)) << error;
    // From where the pictures fit to where the module does too.
    expect_only_the_line_or_the_show(
        sweep(44000, 100000, 2000, "--module '" + (dir / "big.xm").string() + "'"),
        "Sound device found");
    fs::remove_all(dir);
}

}  // namespace
