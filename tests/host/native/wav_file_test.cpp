// The soundtrack's WAV file: complete or not there, never in place of a file that cannot take it
// whole or of a file the show reads, and every failed write told.
#include "host/native/wav_file.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/resource.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::read_file;
using testing_support::slurp;

class WavFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing_support::make_temp_dir("sunrise-wav");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    // The folder's entries: a finished or abandoned file leaves no temporary one behind.
    std::vector<std::string> entries() const {
        std::vector<std::string> names;
        for (const auto& e : fs::directory_iterator(dir_)) names.push_back(e.path().filename());
        std::sort(names.begin(), names.end());
        return names;
    }
    fs::path dir_;
    host::InputFiles no_inputs_;
};

const std::vector<std::int16_t> kSamples = {1, -1, 0x1234, -0x1234, 7, 8};

TEST_F(WavFile, TheTargetKeepsWhatItHeldUntilTheFileIsComplete) {
    std::ofstream(path("out.wav")) << "old";
    {
        host::WavWriter wav;
        ASSERT_EQ(wav.open(path("out.wav"), no_inputs_), "");
        EXPECT_TRUE(wav.write(kSamples));
        EXPECT_EQ(slurp(path("out.wav")), "old");
        EXPECT_EQ(wav.finish(2), "");  // the first two of the three frames
        EXPECT_EQ(slurp(path("out.wav")), "old") << "complete, but not yet committed";
        EXPECT_EQ(wav.commit(), "");
    }
    const std::vector<std::uint8_t> file = read_file(path("out.wav"));
    ASSERT_EQ(file.size(), 44u + 8);
    EXPECT_EQ(std::string(file.begin(), file.begin() + 4), "RIFF");
    EXPECT_EQ(file[4], 36 + 8);
    EXPECT_EQ(file[40], 8);
    EXPECT_EQ(std::vector<std::uint8_t>(file.begin() + 44, file.end()),
              (std::vector<std::uint8_t>{1, 0, 0xFF, 0xFF, 0x34, 0x12, 0xCC, 0xED}));
    EXPECT_EQ(entries(), std::vector<std::string>{"out.wav"});

    // A writer that never finishes, or finishes and is never committed (a run that failed),
    // leaves the target as it was, and nothing beside it.
    for (const bool finished : {false, true}) {
        host::WavWriter wav;
        ASSERT_EQ(wav.open(path("out.wav"), no_inputs_), "");
        EXPECT_TRUE(wav.write(kSamples));
        if (finished) {
            EXPECT_EQ(wav.finish(3), "");
        }
    }
    EXPECT_EQ(read_file(path("out.wav")), file);
    EXPECT_EQ(entries(), std::vector<std::string>{"out.wav"});
}

TEST_F(WavFile, RefusesATargetThatCannotBeReplacedWhole) {
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    std::ofstream(path("module.xm")) << "module";
    fs::create_hard_link(dir_ / "module.xm", dir_ / "hard.xm");
    fs::create_symlink("fifo", dir_ / "to_fifo");
    host::InputFiles inputs;
    inputs.add(*host::identity_of(path("module.xm")), path("module.xm"));
    struct Case {
        std::string target;
        std::string why;
    };
    const Case cases[] = {
        {"/dev/full", "not a regular file (a device), which cannot be written whole"},
        {path("fifo"), "not a regular file (a fifo), which cannot be written whole"},
        {path("to_fifo"), "not a regular file (a fifo), which cannot be written whole"},
        {path("folder"), "it is a folder"},
        {path("none") + "/out.wav", "no such file or directory"},
        {path("module.xm"), "it is a file the show reads"},
        {path("hard.xm"), "it is the same file as " + path("module.xm") + ", which the show reads"},
    };
    for (const Case& c : cases) {
        host::WavWriter wav;
        EXPECT_EQ(wav.open(c.target, inputs), c.why) << c.target;
        EXPECT_FALSE(wav.is_open());
    }
    EXPECT_EQ(slurp(path("module.xm")), "module");
}

// The module is read after the file is opened: it is checked again before it is replaced.
TEST_F(WavFile, AFileReadAfterTheOpenIsNotReplaced) {
    std::ofstream(path("song.xm")) << "song";
    host::InputFiles inputs;
    host::WavWriter wav;
    ASSERT_EQ(wav.open(path("song.xm"), inputs), "");
    inputs.add(*host::identity_of(path("song.xm")), path("song.xm"));
    EXPECT_TRUE(wav.write(kSamples));
    EXPECT_EQ(wav.finish(3), "");
    EXPECT_EQ(wav.commit(), "it is a file the show reads");
    EXPECT_EQ(slurp(path("song.xm")), "song");
    EXPECT_EQ(entries(), std::vector<std::string>{"song.xm"});
}

// A file size limit stands in for a full disk: the first write that fails is the last one, and
// the file is not put in place.
TEST_F(WavFile, AFailedWriteIsToldAndLeavesNoFile) {
    struct sigaction ignore {
    }, saved_action{};
    ignore.sa_handler = SIG_IGN;
    ASSERT_EQ(::sigaction(SIGXFSZ, &ignore, &saved_action), 0);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_FSIZE, &saved), 0);
    rlimit low = saved;
    low.rlim_cur = 100000;
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &low), 0);

    host::WavWriter wav;
    std::string opened = wav.open(path("out.wav"), no_inputs_);
    const std::vector<std::int16_t> second(44100 * 2, 100);
    bool failed = false;
    for (int i = 0; i < 10 && !failed; ++i) failed = !wav.write(second);
    const std::string why = wav.finish(44100 * 10);

    ::setrlimit(RLIMIT_FSIZE, &saved);
    ::sigaction(SIGXFSZ, &saved_action, nullptr);
    EXPECT_EQ(opened, "");
    EXPECT_TRUE(failed);
    EXPECT_FALSE(wav.write(second));
    EXPECT_EQ(why, "file too large");
    EXPECT_TRUE(entries().empty());
}

}  // namespace
