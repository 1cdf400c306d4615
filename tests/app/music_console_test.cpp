// The music's part of the program's console log, and the soundtrack a headless run writes.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>

#include "program_run.h"
#include "xm_writer/xm_writer.h"

namespace {

namespace fs = std::filesystem;

// Runs the program headless on a temporary data folder and checks its exit code, its console
// output byte for byte and the WAV it writes. The fixture links the generated data into that
// folder and leaves out the module, so a test writes tortilla.xm before it starts the program,
// unless the missing module is the case. Modules are built in memory, then cut or altered to
// provoke an error or a warning. The sound device line is the fixed point of the log: refusals and
// module warnings are expected directly after it.
const std::string kDevice = "      \xFE Sound device found: No sound Port-0000h IRQ-0 DMA-0\r\n";
// Stops before the version number, so the check holds whichever libxmp is linked.
const std::string kBanner = "    \xFE XM player: libxmp ";

using testing_support::ends_with;
using testing_support::RunResult;

// The show, headless and automatic, with nothing on stdin.
RunResult run_show(const std::string& args) {
    // The arguments go into a shell command as they are, so a path with spaces must come already
    // quoted.
    return testing_support::run_program("PROGRAM --raw-console --headless --auto " + args, 20);
}

// A short module with `syncs` sync rows.
std::vector<std::uint8_t> module_with_syncs(int syncs) {
    xm_writer::XmModule m;
    m.channels = 1;
    m.orders = {0};
    m.patterns.emplace_back(16, 1);
    // One cell per row in channel 0. The pattern has 16 rows, so syncs may be at most 16; the
    // tests use 14, the number the show follows, and 3, which is too few.
    for (int i = 0; i < syncs; ++i) m.patterns[0].at(i, 0) = {0, 0, 0, 14, 0xF0};
    return xm_writer::write_xm(m);
}

void write_bytes(const fs::path& path, const std::vector<std::uint8_t>& bytes) {
    // The stream is a temporary, so the file is flushed and closed when this statement ends,
    // before any program run reads it. Opening follows a symbolic link and truncates its target,
    // so path must not be a link into the generated data.
    std::ofstream(path, std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
}

// A data folder with every generated file but the module, which each case puts in itself.
class MusicConsole : public testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing_support::make_temp_dir("sunrise-music");
        data_ = dir_ / "data";
        fs::create_directories(data_);
        // With an error code a missing data folder gives an empty loop instead of an exception.
        std::error_code ec;
        for (const auto& entry : fs::directory_iterator(SUNRISE_DATA_DIR, ec))
            if (entry.is_regular_file() && entry.path().filename() != "tortilla.xm")
                fs::create_symlink(entry.path(), data_ / entry.path().filename());
    }
    // Removes the links themselves, not the generated files they point to.
    void TearDown() override { fs::remove_all(dir_); }
    std::string data_arg() const { return "--data " + data_.string(); }

    fs::path dir_, data_;
};

TEST_F(MusicConsole, ModuleFailuresStopAfterTheSoundDeviceLine) {
    struct Case {
        const char* what;
        std::vector<std::uint8_t> tortilla;  // empty: no module in the folder
        std::string extra_args;
        std::string last_line;
    };
    std::vector<std::uint8_t> corrupt = module_with_syncs(14);
    // Half the bytes still begin like a module, so this case differs from the one that holds just
    // the text hello.
    corrupt.resize(corrupt.size() / 2);
    const Case cases[] = {
        {"no tortilla.xm", {}, "", "    \xFE File Not Found : TORTILLA.XM\r\n"},
        {"tortilla.xm cut in half", corrupt, "", "    \xFE Module ERROR!!!\r\n"},
        {"not a module at all", {'h', 'e', 'l', 'l', 'o'}, "", "    \xFE Module ERROR!!!\r\n"},
        {"a --module file that is not there", module_with_syncs(14), "--module /nonexistent/own.xm",
         "    \xFE File Not Found : /nonexistent/own.xm\r\n"},
        {"a --wav file that cannot be written", module_with_syncs(14), "--wav /nonexistent/out.wav",
         "    \xFE Cannot write /nonexistent/out.wav: no such file or directory\r\n"},
    };
    for (const Case& c : cases) {
        // Clears the module of the previous case; when there is none, remove returns false and
        // does no harm.
        fs::remove(data_ / "tortilla.xm");
        if (!c.tortilla.empty()) write_bytes(data_ / "tortilla.xm", c.tortilla);
        const RunResult run = run_show(data_arg() + " --ticks 10 " + c.extra_args);
        EXPECT_EQ(run.exit_code, 1) << c.what;
        // The two lines are joined, so anything printed between the device line and the error, or
        // after the error, fails the case.
        EXPECT_TRUE(ends_with(run.out, kDevice + c.last_line)) << c.what << ":\n" << run.out;
        EXPECT_NE(run.out.find(kBanner), std::string::npos) << c.what;
    }
}

TEST_F(MusicConsole, WarnsOfAModuleWithTooFewSyncCommands) {
    const std::string warning =
        "    \xFE Warning: the module carries 3 sync commands of the 14 the show follows\r\n";
    write_bytes(data_ / "tortilla.xm", module_with_syncs(14));
    // The folder's module has all 14 syncs and this one 3, so the warning in the second run can
    // only come from the file given with --module.
    write_bytes(dir_ / "own.xm", module_with_syncs(3));

    RunResult run = run_show(data_arg() + " --ticks 10");
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_EQ(run.out.find("Warning"), std::string::npos) << run.out;

    run = run_show(data_arg() + " --ticks 10 --module " + (dir_ / "own.xm").string());
    EXPECT_EQ(run.exit_code, 0) << run.out;
    EXPECT_NE(run.out.find(kDevice + warning), std::string::npos) << run.out;
}

// A module cut short loads and plays (silent where parts are missing), and the console says so.
TEST_F(MusicConsole, WarnsOfAModuleCutShort) {
    xm_writer::XmModule m;
    m.channels = 1;
    m.orders = {0};
    m.patterns.emplace_back(16, 1);
    m.patterns[0].at(0, 0) = {49, 1, 0, 0, 0};
    m.instruments.resize(2);
    m.instruments[0].samples.emplace_back().data.assign(1000, 500);  // 2000 bytes
    m.instruments[1].samples.emplace_back().data.assign(1000, 500);
    const std::vector<std::uint8_t> whole = xm_writer::write_xm(m);
    // Bytes one instrument takes in the file: a 263-byte instrument header, a 40-byte sample
    // header and 1000 samples of 16 bits, 2303 in all. The two instruments end the file, so taking
    // off 4606 bytes leaves the header and the patterns.
    const std::size_t instrument = 263 + 40 + 2000;
    const std::size_t patterns_end = whole.size() - 2 * instrument;
    const std::string cut_short = "    \xFE Warning: the module is cut short: ";
    struct Case {
        const char* what;
        std::size_t size;
        std::string warnings;
    };
    // Cutting 1000 bytes ends the file halfway through the second sample's 2000. The headers of
    // both instruments are still there, so the samples are counted too, 1 of 2 whole. With no
    // instrument left there are no samples to count, and just the first warning appears.
    const Case cases[] = {
        {"whole", whole.size(), ""},
        {"cut after its patterns", patterns_end,
         cut_short + "0 of its 2 instruments are whole\r\n"},
        {"cut inside the second sample", whole.size() - 1000,
         cut_short + "1 of its 2 instruments are whole\r\n" + cut_short +
             "1 of the 2 samples of the instruments it holds are whole\r\n"},
    };
    for (const Case& c : cases) {
        write_bytes(
            data_ / "tortilla.xm",
            std::vector<std::uint8_t>(whole.begin(), whole.begin() + std::ptrdiff_t(c.size)));
        const RunResult run = run_show(data_arg() + " --ticks 10");
        EXPECT_EQ(run.exit_code, 0) << c.what << ":\n" << run.out;
        // If the device line is missing, npos plus the length wraps round to a small number; the
        // min keeps substr from throwing when the output is shorter still, so the case fails with
        // the output shown.
        const std::string after_device =
            run.out.substr(std::min(run.out.size(), run.out.find(kDevice) + kDevice.size()));
        EXPECT_EQ(after_device.substr(0, c.warnings.size()), c.warnings)
            << c.what << ":\n"
            << testing::PrintToString(run.out);
        // An empty expectation matches any output in the comparison above, so the absence of a
        // warning is checked here.
        if (c.warnings.empty()) {
            EXPECT_EQ(run.out.find("cut short"), std::string::npos) << run.out;
        }
    }
}

// Ten seconds of a headless run: the WAV holds that much audio, and a second run writes the same.
TEST_F(MusicConsole, HeadlessRunWritesWhatItPlays) {
    write_bytes(data_ / "tortilla.xm", module_with_syncs(14));
    std::vector<char> first;
    for (int i = 0; i < 2; ++i) {
        const fs::path wav = dir_ / ("out" + std::to_string(i) + ".wav");
        const RunResult run = run_show(data_arg() + " --ticks 700 --wav " + wav.string());
        ASSERT_EQ(run.exit_code, 0) << run.out;
        std::ifstream in(wav, std::ios::binary);
        std::vector<char> bytes{std::istreambuf_iterator<char>(in), {}};
        // Must stop the test here: with fewer than the 44 header bytes the unsigned subtraction
        // below would wrap round.
        ASSERT_GE(bytes.size(), 44u);
        EXPECT_EQ(std::string(bytes.data(), 4), "RIFF");
        // Four bytes per frame at 44100 frames a second. 700 ticks at 70.002 a second last about
        // 9.9997 seconds, some 1,763,950 bytes of audio; the tolerance is about two ticks.
        const double seconds = double(bytes.size() - 44) / (44100 * 4);
        EXPECT_NEAR(seconds, 700 / 70.002, 2.0 / 70);
        if (i == 0) {
            first = bytes;
        } else {
            // Compares every byte, header included, so output that varied with timing or with the
            // file's name would fail.
            EXPECT_EQ(bytes, first);
        }
    }
}

// An output that cannot take the whole soundtrack, or that is a file the show reads, is refused
// before the show; nothing the show reads is overwritten.
TEST_F(MusicConsole, RefusesAnOutputThatCannotBeWrittenWhole) {
    const std::vector<std::uint8_t> module = module_with_syncs(14);
    write_bytes(data_ / "tortilla.xm", module);
    write_bytes(dir_ / "own.xm", module);
    // A second name for the same file: comparing paths would not reveal it, so the program has to
    // recognise the file itself.
    fs::create_hard_link(data_ / "tortilla.xm", dir_ / "tortilla-link.xm");
    const std::string own = (dir_ / "own.xm").string();
    const std::string link = (dir_ / "tortilla-link.xm").string();
    const std::string fifo = (dir_ / "fifo").string();
    ASSERT_EQ(testing_support::run_program("mkfifo '" + fifo + "'", 20).exit_code, 0);
    // A copy of its own, so that a fault here cannot reach the generated data folder.
    const std::string picture = (data_ / "p1.bmp").string();
    // Removes the link first, since copy_file refuses a target that exists.
    fs::remove(picture);
    fs::copy_file(fs::path(SUNRISE_DATA_DIR) / "p1.bmp", picture);
    struct Case {
        std::string args;
        std::string line;
    };
    const Case cases[] = {
        {"--wav /dev/full",
         "Cannot write /dev/full: not a regular file (a device), which cannot be written whole"},
        {"--wav " + fifo,
         "Cannot write " + fifo + ": not a regular file (a fifo), which cannot be written whole"},
        {"--module " + own + " --wav " + own,
         "Cannot write " + own + ": it is a file the show reads"},
        {"--wav " + link, "Cannot write " + link + ": it is the same file as " +
                              (data_ / "tortilla.xm").string() + ", which the show reads"},
        {"--wav " + picture, "Cannot write " + picture + ": it is a file the show reads"},
    };
    for (const Case& c : cases) {
        // With a time limit: opening a fifo for writing could wait for a reader for ever.
        const RunResult run =
            testing_support::run_program("timeout 30 PROGRAM --raw-console --headless --auto " +
                                             data_arg() + " --ticks 70 " + c.args,
                                         20);
        // timeout exits with 124 when it has to stop the program, so a run that blocks on the fifo
        // fails here too.
        EXPECT_EQ(run.exit_code, 1) << c.args;
        EXPECT_TRUE(ends_with(run.out, kDevice + "    \xFE " + c.line + "\r\n"))
            << c.args << ":\n"
            << testing::PrintToString(run.out);
    }
    EXPECT_EQ(testing_support::read_file(dir_ / "own.xm"), module);
    // Also covers the hard link, since a write through that name would change this file.
    EXPECT_EQ(testing_support::read_file(data_ / "tortilla.xm"), module);
    EXPECT_EQ(testing_support::read_file(picture),
              testing_support::read_file(fs::path(SUNRISE_DATA_DIR) / "p1.bmp"));
}

// A file size limit stands in for a full disk: the show ends at the write that fails, says so
// after its last line, and leaves no file.
TEST_F(MusicConsole, AWriteThatFailsEndsTheShowAndIsTold) {
    write_bytes(data_ / "tortilla.xm", module_with_syncs(14));
    const std::string wav = (dir_ / "out.wav").string();
    // The limit is 100 blocks, at most 100 KiB and so under a second of audio, while 700000 ticks
    // would last almost three hours. Ignoring XFSZ is inherited by the program: the write then
    // fails with an error it can report, where the signal would have killed it.
    const RunResult run = testing_support::run_program(
        "ulimit -f 100; trap '' XFSZ; PROGRAM --raw-console --headless --auto --ticks 700000 " +
            data_arg() + " --wav " + wav,
        20);
    EXPECT_EQ(run.exit_code, 1);
    EXPECT_TRUE(ends_with(
        run.out, "    \xFE FPS: 70\r\n    \xFE Cannot write " + wav + ": file too large\r\n"))
        << testing::PrintToString(run.out);
    EXPECT_FALSE(fs::exists(wav));
    // Looks for a leftover partial file whose name contains .out.wav; the leading dot means
    // out.wav itself does not match, hence the separate check above.
    for (const auto& entry : fs::directory_iterator(dir_))
        EXPECT_EQ(entry.path().filename().string().find(".out.wav"), std::string::npos)
            << entry.path();
}

}  // namespace
