// Captures as a user makes them: the files ffmpeg writes, read back with ffprobe and ffmpeg, and
// the runs that must leave nothing behind.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "platform/timing.h"
#include "png_read.h"
#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::run_program;
using testing_support::RunResult;

// Runs the program with --record as a child process and judges it from outside, by its exit code,
// its messages and the files it leaves in a temporary folder. CaptureTest supplies that folder;
// probe reads a stream's properties, decode turns a recording into raw bytes that are compared
// with dumped frames or another recording, and samples_of_ticks gives the expected sound length.
// The last tests make captures fail or interrupt them, then check that no output remains. This
// prefix ends in a space so that a test can append its own options.
const std::string kShow =
    std::string("PROGRAM --raw-console --auto --data '") + SUNRISE_DATA_DIR + "' ";

bool have_ffmpeg() {
    return run_program("command -v ffmpeg && command -v ffprobe", 30).exit_code == 0;
}

// A folder of the test's own, removed at the end.
class CaptureTest : public testing::Test {
  protected:
    void SetUp() override {
        if (!have_ffmpeg()) GTEST_SKIP() << "ffmpeg and ffprobe are not installed";
        dir = testing_support::make_temp_dir("sunrise-capture");
        ASSERT_FALSE(dir.empty());
    }
    void TearDown() override {
        if (!dir.empty()) fs::remove_all(dir);
    }
    std::string path(const std::string& name) const { return (dir / name).string(); }
    // A folder holding a fake ffmpeg of this shell script, for the front of the PATH.
    std::string fake(const std::string& name, const std::string& script) const {
        const fs::path file = dir / "fake" / name / "ffmpeg";
        fs::create_directories(file.parent_path());
        std::ofstream(file) << "#!/bin/sh\n" << script << "\n";
        fs::permissions(file, fs::perms::owner_all);
        return file.parent_path().string();
    }
    // What the folder holds, hidden files too.
    std::vector<std::string> files() const {
        std::vector<std::string> names;
        for (const auto& entry : fs::directory_iterator(dir))
            if (entry.path().filename() != "fake")
                names.push_back(entry.path().filename().string());
        std::sort(names.begin(), names.end());
        return names;
    }
    // What the folder holds, then emptied, so that one case's leftovers never fail the next.
    std::vector<std::string> swept() const {
        const std::vector<std::string> names = files();
        for (const std::string& name : names) fs::remove_all(dir / name);
        return names;
    }
    fs::path dir;
};

// ffprobe's key=value lines for one stream.
std::map<std::string, std::string> probe(const std::string& file, const std::string& stream) {
    const RunResult r =
        run_program("ffprobe -v error -count_frames -select_streams " + stream +
                        " -show_entries stream -of default=noprint_wrappers=1 '" + file + "'",
                    30);
    std::map<std::string, std::string> values;
    std::istringstream lines(r.out);
    for (std::string line; std::getline(lines, line);)
        if (const auto eq = line.find('='); eq != std::string::npos)
            values[line.substr(0, eq)] = line.substr(eq + 1);
    return values;
}

// Rates come as a quotient: 1193182/17045 gives about 70.0019. Text without a slash is read as a
// plain number, and empty text makes std::stod throw, which fails the test.
double fraction(const std::string& text) {
    const auto slash = text.find('/');
    if (slash == std::string::npos) return std::stod(text);
    return std::stod(text.substr(0, slash)) / std::stod(text.substr(slash + 1));
}

// Every picture of a file's video as RGB rows, and its sound as 16-bit samples.
std::vector<std::uint8_t> decode(const std::string& file, const std::string& what,
                                 const std::string& out) {
    const std::string format = what == "v" ? "-f rawvideo -pix_fmt rgb24" : "-f s16le";
    const RunResult r = run_program(
        "ffmpeg -v error -i '" + file + "' -map 0:" + what + " " + format + " -y '" + out + "'",
        30);
    EXPECT_EQ(r.exit_code, 0) << r.err;
    return testing_support::read_file(out);
}

// The ticks' length in sample frames, as the capture counts them.
std::uint64_t samples_of_ticks(std::uint64_t ticks) {
    // Multiplying before the single division drops the fraction once, at the end. With 17045
    // clocks a tick, 1193182 Hz and 44100 samples a second, 140 ticks give 88197.6, so 88197.
    return ticks * platform::kTickPeriod * platform::kMixRate / platform::kPitHz;
}

TEST_F(CaptureTest, Mp4HasEveryTickAt70FramesASecondAndTheSoundOfTheTicks) {
    const RunResult r = run_program(kShow + "--record '" + path("show.mp4") + "' --ticks 140", 30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{"show.mp4"});
    auto video = probe(path("show.mp4"), "v:0");
    EXPECT_EQ(video["codec_name"], "h264");
    EXPECT_EQ(video["pix_fmt"], "yuv420p");
    // The default scale: 1200 lines, the first whole scale past 1080.
    EXPECT_EQ(video["width"], "1600");
    EXPECT_EQ(video["height"], "1200");
    EXPECT_EQ(video["nb_read_frames"], "140");
    EXPECT_NEAR(fraction(video["avg_frame_rate"]), 1193182.0 / 17045, 1e-3);
    auto audio = probe(path("show.mp4"), "a:0");
    EXPECT_EQ(audio["codec_name"], "aac");
    EXPECT_EQ(audio["sample_rate"], "44100");
    EXPECT_EQ(audio["channels"], "2");
    // AAC is stored in frames of 1024 samples: the length is the ticks' to within one.
    EXPECT_NEAR(std::stod(audio["duration"]), 140 * 17045.0 / 1193182, 1024.0 / 44100);
}

TEST_F(CaptureTest, LosslessFramesAreTheDumpedFramesScaledAndTheSoundIsExact) {
    const RunResult r =
        run_program(kShow + "--record '" + path("show.mkv") +
                        "' --record-scale 1 --ticks 140 --frames '" + path("frames") + "'",
                    30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto video = decode(path("show.mkv"), "v", path("video.rgb"));
    const std::size_t picture = 320 * 240 * 3;
    ASSERT_EQ(video.size(), 140 * picture);
    for (int frame : {0, 1, 70, 139}) {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame_%06d.png", frame);
        const auto png = testing_support::read_png(path(name));
        ASSERT_TRUE(png) << name;
        // Line y shows the row its centre falls in: 200 rows on 240 lines, one or two each.
        int mismatches = 0;
        for (int y = 0; y < 240; ++y) {
            const int row = (2 * y + 1) * 200 / 480;
            mismatches += std::memcmp(&video[std::size_t(frame) * picture + std::size_t(y) * 960],
                                      &png->rgb[std::size_t(row) * 960], 960) != 0;
        }
        EXPECT_EQ(mismatches, 0) << "frame " << frame;
    }
    EXPECT_EQ(decode(path("show.mkv"), "a", path("sound.raw")).size(), samples_of_ticks(140) * 4);
}

TEST_F(CaptureTest, At60FramesASecondEachFrameShowsTheLatestTickItsTimeHasReached) {
    const RunResult r = run_program(kShow + "--record '" + path("show.mkv") +
                                        "' --record-scale 1 --no-aspect --fps 60 --ticks 140 "
                                        "--frames '" +
                                        path("frames") + "'",
                                    30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto video = decode(path("show.mkv"), "v", path("video.rgb"));
    const std::size_t picture = 320 * 200 * 3;
    // 140 ticks last 1.99995 s: frames at 0, 1/60, ..., 119/60.
    ASSERT_EQ(video.size(), 120 * picture);
    std::vector<int> shown;
    for (int j = 0; j < 120; ++j) {
        const int tick = int(std::floor(j / 60.0 * 1193182.0 / 17045 + 1e-9));
        shown.push_back(tick);
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame_%06d.png", tick);
        const auto png = testing_support::read_png(path(name));
        ASSERT_TRUE(png) << name;
        EXPECT_EQ(std::memcmp(&video[std::size_t(j) * picture], png->rgb.data(), picture), 0)
            << "output frame " << j << " shows tick " << tick;
    }
    // Every sixth or seventh tick is left out, never two in a row.
    for (std::size_t j = 1; j < shown.size(); ++j) EXPECT_LE(shown[j] - shown[j - 1], 2);
    EXPECT_EQ(decode(path("show.mkv"), "a", path("sound.raw")).size(), samples_of_ticks(140) * 4);
}

// A capture that starts at a scene is the end of the capture from the start: the same
// pictures, and the same samples from the tick it begins with.
TEST_F(CaptureTest, ACaptureFromASceneIsTheRestOfTheCaptureFromTheStart) {
    const std::string lossless = "' --record-scale 1 --no-aspect --ticks 1200";
    RunResult r = run_program(kShow + "--record '" + path("all.mkv") + lossless, 30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    r = run_program(kShow + "--scene 3 --record '" + path("part.mkv") + lossless, 30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto all = decode(path("all.mkv"), "v", path("all.rgb"));
    const auto part = decode(path("part.mkv"), "v", path("part.rgb"));
    const std::size_t picture = 320 * 200 * 3;
    ASSERT_EQ(all.size(), 1200 * picture);
    ASSERT_GT(part.size(), 0u);
    ASSERT_EQ(part.size() % picture, 0u);
    const std::size_t skipped = (all.size() - part.size()) / picture;  // scene 3 begins there
    EXPECT_TRUE(std::equal(part.begin(), part.end(), all.begin() + skipped * picture));
    const auto all_sound = decode(path("all.mkv"), "a", path("all.raw"));
    const auto part_sound = decode(path("part.mkv"), "a", path("part.raw"));
    const std::size_t from = samples_of_ticks(skipped) * 4;
    ASSERT_EQ(part_sound.size(), all_sound.size() - from);
    EXPECT_TRUE(std::equal(part_sound.begin(), part_sound.end(), all_sound.begin() + from));
}

// The picture is the card's, in the display format chosen: an 8-bit mode with the grey palette
// records grey, what the window shows, not the colours the scenes drew.
TEST_F(CaptureTest, TheChosenDisplayFormatIsWhatIsRecorded) {
    const RunResult r = run_program(
        "PROGRAM --raw-console --data '" SUNRISE_DATA_DIR "' --mode 1 --palette gray --record '" +
            path("grey.mkv") + "' --record-scale 1 --no-aspect --ticks 3 --frames '" +
            path("frames") + "'",
        30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    const auto video = decode(path("grey.mkv"), "v", path("video.rgb"));
    ASSERT_EQ(video.size(), 3u * 320 * 200 * 3);
    int coloured = 0;
    for (std::size_t i = 0; i < video.size(); i += 3)
        coloured += video[i] != video[i + 1] || video[i] != video[i + 2];
    EXPECT_EQ(coloured, 0);
    const auto drawn = testing_support::read_png(path("frames/frame_000002.png"));
    ASSERT_TRUE(drawn);
    EXPECT_NE(std::memcmp(&video[2 * 320 * 200 * 3], drawn->rgb.data(), drawn->rgb.size()), 0);
}

TEST_F(CaptureTest, AFileNameIsOneArgumentWhateverItHolds) {
    const std::string name = "it's a $(touch pwned) `show`; \"x\".mkv";
    const std::string quoted = "'" + dir.string() + "/it'\\''s a $(touch pwned) `show`; \"x\".mkv'";
    RunResult r = run_program("cd '" + dir.string() + "' && " + kShow + "--record " + quoted +
                                  " --record-scale 1 --ticks 5",
                              30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{name});
    // A colon in a folder's name is no protocol of ffmpeg's.
    fs::create_directory(dir / "rtp:x");
    r = run_program("cd '" + dir.string() + "' && " + kShow +
                        "--record rtp:x/show.mkv --record-scale 1 --ticks 5",
                    30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_TRUE(fs::exists(dir / "rtp:x" / "show.mkv"));
}

// Runs that fail: one line on stderr, exit code 1, and nothing in the folder, within a few
// seconds whatever ffmpeg does (an ffmpeg that takes nothing is given up after five).
TEST_F(CaptureTest, FailuresSayWhyAndLeaveNothing) {
    struct Case {
        const char* what;
        std::string line;
        std::string says;
    };
    const std::string out = "'" + path("out/show.mp4") + "'";
    fs::create_directories(dir / "out");
    const Case cases[] = {
        {"no ffmpeg", "PATH=/nonexistent " + kShow + "--record " + out + " --ticks 20",
         "sunrise: cannot record: no ffmpeg program on the PATH (Debian package ffmpeg)"},
        // /sys takes no new files, not even from root.
        {"unwritable folder", kShow + "--record /sys/show.mp4 --ticks 20",
         "sunrise: cannot record to /sys/show.mp4: permission denied"},
        {"no such folder", kShow + "--record '" + path("none/show.mp4") + "' --ticks 20",
         "sunrise: cannot record to " + path("none/show.mp4") + ": no such file or directory"},
        {"ffmpeg fails",
         "PATH='" + fake("fails", "echo 'Unknown encoder libx264' >&2; exit 1") + "':$PATH " +
             kShow + "--record " + out + " --ticks 20",
         "sunrise: ffmpeg failed (exit status 1): Unknown encoder libx264; nothing written to " +
             path("out/show.mp4")},
        {"ffmpeg killed",
         "PATH='" + fake("killed", "head -c 3000000 <&3 >/dev/null; kill -KILL $$") + "':$PATH " +
             kShow + "--record " + out + " --ticks 200",
         "sunrise: ffmpeg failed (ended by signal 9, Killed); nothing written to " +
             path("out/show.mp4")},
        {"ffmpeg exits mid-way",
         "PATH='" +
             fake("exits", "head -c 3000000 <&3 >/dev/null; echo 'out of cheese' >&2; exit 3") +
             "':$PATH " + kShow + "--record " + out + " --ticks 200",
         "sunrise: ffmpeg failed (exit status 3): out of cheese; nothing written to " +
             path("out/show.mp4")},
        {"ffmpeg stopped mid-way",
         "PATH='" + fake("stopped", "head -c 3000000 <&3 >/dev/null; kill -STOP $$") + "':$PATH " +
             kShow + "--record " + out + " --ticks 200",
         "sunrise: ffmpeg failed (stopped by signal 19, Stopped (signal)); nothing written to " +
             path("out/show.mp4")},
        {"ffmpeg stops reading",
         "PATH='" + fake("asleep", "exec sleep 60") + "':$PATH " + kShow + "--record " + out +
             " --ticks 200",
         "sunrise: ffmpeg failed (it took no input for 5 seconds); nothing written to " +
             path("out/show.mp4")},
        // What ffmpeg says reaches the terminal with its control bytes shown, never sent.
        {"ffmpeg says a terminal's escape sequence",
         "PATH='" + fake("escapes", "printf 'bad \\033]0;owned\\007\\033[31mred\\n' >&2; exit 1") +
             "':$PATH " + kShow + "--record " + out + " --ticks 20",
         "sunrise: ffmpeg failed (exit status 1): bad \\x1B]0;owned\\x07\\x1B[31mred; nothing "
         "written to " +
             path("out/show.mp4")},
    };
    for (const Case& c : cases) {
        const RunResult r = run_program(c.line, 15);
        EXPECT_EQ(r.exit_code, 1) << c.what << "\n" << r.err;
        EXPECT_EQ(r.err, c.says + "\n") << c.what;
        EXPECT_TRUE(fs::is_empty(dir / "out")) << c.what;
    }
}

// The real ffmpeg on a full disk (a file-size limit, its signal ignored, stands in for one): its
// failure is seen at once, with its reason (it once waited for ever for its other input).
TEST_F(CaptureTest, AFullDiskIsSeenAtOnce) {
    const RunResult r = run_program("trap '' XFSZ; ulimit -f 2000; " + kShow + "--record '" +
                                        path("show.mkv") + "' --record-scale 1 --ticks 1400",
                                    20);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(r.err.starts_with("sunrise: ffmpeg failed (exit status 1): ")) << r.err;
    EXPECT_TRUE(testing_support::ends_with(
        r.err, ": File too large; nothing written to " + path("show.mkv") + "\n"))
        << r.err;
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// Every documented rate at the smallest scale finishes (two pipes read by ffmpeg in turn once
// stopped every rate up to 13 for good) and holds each frame whose time falls within the ticks;
// one at the default scale too, where 20 and 21 stopped.
TEST_F(CaptureTest, EveryRateFinishesWithTheFramesOfItsTicks) {
    constexpr std::uint64_t kTicks = 280;
    struct Case {
        std::uint32_t fps;
        const char* form;
        const char* scale;
    };
    std::vector<Case> cases;
    for (const char* form : {"mp4", "mkv"})
        for (std::uint32_t fps : {1, 7, 13, 20, 21, 22, 70}) cases.push_back({fps, form, "1"});
    cases.push_back({20, "mp4", "5"});
    for (const Case& c : cases) {
        const std::string name = "rate" + std::to_string(c.fps) + "." + c.form;
        SCOPED_TRACE(name + " at scale " + c.scale);
        const RunResult r = run_program(kShow + "--record '" + path(name) + "' --record-scale " +
                                            c.scale + " --fps " + std::to_string(c.fps) +
                                            " --ticks " + std::to_string(kTicks),
                                        20);
        ASSERT_EQ(r.exit_code, 0) << r.err;
        // Output frame j is at j / fps seconds; the ticks last kTicks x 17045 / 1193182 seconds.
        const std::uint64_t frames =
            c.fps == 70 ? kTicks
                        : (kTicks * c.fps * platform::kTickPeriod + platform::kPitHz - 1) /
                              platform::kPitHz;
        EXPECT_EQ(probe(path(name), "v:0")["nb_read_frames"], std::to_string(frames));
        if (std::string(c.form) == "mkv") {
            EXPECT_EQ(decode(path(name), "a", path("sound.raw")).size(),
                      samples_of_ticks(kTicks) * 4);
        }
        fs::remove(path(name));
        fs::remove(path("sound.raw"));
    }
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// A shell line that starts a capture of the whole show in the background and, once ffmpeg has
// written some of its file, runs `then` ($pid is the program, $f its ffmpeg), waits for the
// program and exits with its code; the program's stderr on stdout, and "ffmpeg lives on" when
// ffmpeg is still there.
std::string capture_then(const std::string& show, const fs::path& dir, const std::string& then,
                         const std::string& extra = "") {
    const std::string err = (dir / "err").string();
    return show + "--record '" + (dir / "show.mp4").string() + "' " + extra + " >/dev/null 2>'" +
           err + "' & pid=$!; i=0; until [ -n \"$(find '" + dir.string() +
           "' -name '.show.mp4.part-*' -size +100k)\" ] || [ $i -ge 600 ]; do sleep 0.05; "
           "i=$((i+1)); done; f=$(pgrep -P $pid ffmpeg); " +
           then + "; wait $pid; rc=$?; cat '" + err + "'; rm '" + err +
           "'; sleep 0.2; if kill -0 $f 2>/dev/null && [ \"$(ps -o stat= -p $f)\" != Z ]; then "
           "echo ffmpeg lives on; fi; exit $rc";
}

// ffmpeg ended by someone mid-way: killed, or terminated (it then finishes its file, which is
// not kept, and ends with status 255; it once waited for ever for its other input instead).
TEST_F(CaptureTest, EndingTheRealFfmpegMidWayLeavesNothing) {
    struct Case {
        const char* signal;
        std::string says;
    };
    const Case cases[] = {{"KILL", "ffmpeg failed (ended by signal 9, Killed)"},
                          {"TERM", "ffmpeg failed (exit status 255)"}};
    for (const Case& c : cases) {
        const RunResult r =
            run_program(capture_then(kShow, dir, std::string("kill -") + c.signal + " $f"), 30);
        EXPECT_EQ(r.exit_code, 1) << c.signal;
        EXPECT_EQ(r.out, "sunrise: " + c.says + "; nothing written to " + path("show.mp4") + "\n")
            << c.signal;
        EXPECT_EQ(files(), std::vector<std::string>{}) << c.signal;
    }
}

// Whatever signal ends the program mid-capture, no temporary file and no ffmpeg outlive it; a
// signal that ends it before the show (20 ms after the start) neither.
TEST_F(CaptureTest, NoTemporaryFileOrFfmpegOutlivesTheProgram) {
    struct Case {
        const char* signal;
        int code;  // as the shell reports it
    };
    for (const Case& c : {Case{"QUIT", 131}, Case{"USR1", 138}, Case{"ALRM", 142}}) {
        const RunResult r =
            run_program(capture_then(kShow, dir, std::string("kill -") + c.signal + " $pid"), 30);
        EXPECT_EQ(r.exit_code, c.code) << c.signal << "\n" << r.out;
        EXPECT_EQ(r.out.find("ffmpeg lives on"), std::string::npos) << c.signal;
        EXPECT_EQ(swept(), std::vector<std::string>{}) << c.signal;
    }
    // A console that can no longer be written: the closed pipe's signal, at the first line of
    // the start-up (ffmpeg is running by then) and at the frame-rate line before the files take
    // their names. The pipe is a FIFO whose last reader the shell closes at a known moment (at
    // once, or while the program is stopped mid-capture), so that it never depends on when a
    // reader such as head happens to run.
    const std::string fifo = path("pipe");
    const std::string open_pipe =
        "mkfifo '" + fifo + "' && exec 3<>'" + fifo + "' 4>'" + fifo + "' && rm '" + fifo + "'; ";
    const std::string capture = kShow + "--record '" + path("show.mp4") +
                                "' --record-scale 1 --ticks 1400 >&4 3<&- 4>&- 2>/dev/null";
    const std::string no_ffmpeg = "; sleep 0.2; pgrep -f '[f]ile:" + dir.string() + "/' || true";
    const struct {
        const char* when;
        std::string line;
    } closed[] = {
        {"before the start-up", open_pipe + "exec 3<&-; " + capture + "; echo $?" + no_ffmpeg},
        {"mid-capture", open_pipe + capture + " & pid=$!; until [ -n \"$(find '" + dir.string() +
                            "' -name '.show.mp4.part-*')\" ]; do sleep 0.02; done; kill -STOP "
                            "$pid; exec 3<&- 4>&-; kill -CONT $pid; wait $pid; echo $?" +
                            no_ffmpeg}};
    for (const auto& c : closed) {
        const RunResult r = run_program(c.line, 30);
        EXPECT_EQ(r.out, "141\n") << c.when << ": the closed pipe's signal, and no ffmpeg after";
        EXPECT_EQ(swept(), std::vector<std::string>{}) << c.when;
    }
    RunResult r;
    for (const char* delay : {"0.02", "0.05", "0.1", "0.2"}) {
        r = run_program(kShow + "--record '" + path("show.mp4") + "' & sleep " + delay +
                            "; kill -TERM $!; wait $!",
                        30);
        EXPECT_EQ(swept(), std::vector<std::string>{}) << "SIGTERM after " << delay << " s";
    }
}

// Ctrl-C twice while ffmpeg finishes the file (here a fake one that takes its time): nothing
// kept, not even under the temporary name.
TEST_F(CaptureTest, CtrlCWhileFinishingKeepsNothing) {
    const std::string slow = fake(
        "slow",
        "cat <&3 >/dev/null; for a; do last=$a; done; echo whole > \"${last#file:}\"; sleep 30");
    const std::string line =
        "PATH='" + slow + "':$PATH " + kShow + "--record '" + path("show.mp4") +
        "' --record-scale 1 --ticks 30 >/dev/null 2>'" + path("err") +
        "' & pid=$!; i=0; until grep -qs whole '" + dir.string() +
        "'/.show.mp4.part-* || [ $i -ge 400 ]; do sleep 0.05; i=$((i+1)); done; "
        "f=$(pgrep -P $pid); kill -INT $pid; sleep 0.1; kill -INT $pid; wait $pid; rc=$?; "
        "cat '" +
        path("err") + "'; rm '" + path("err") +
        "'; sleep 0.2; "
        "if ps -eo pgid=,stat= | awk -v g=$f '$1 == g && $2 !~ /Z/ { found = 1 } END { exit "
        "!found }'; then echo ffmpeg lives on; fi; exit $rc";
    const RunResult r = run_program(line, 20);
    EXPECT_EQ(r.exit_code, 1) << r.out;
    EXPECT_EQ(r.out, "sunrise: capture interrupted; nothing written to " + path("show.mp4") + "\n");
    EXPECT_EQ(files(), std::vector<std::string>{});
}

// A capture that fails or is interrupted leaves a --wav file that was there as it was; one that
// succeeds replaces it.
TEST_F(CaptureTest, AFailedOrInterruptedCaptureLeavesTheWavFileAsItWas) {
    const std::string wav = path("show.wav");
    const std::string fails = fake("fails", "head -c 2000000 <&3 >/dev/null; exit 1");
    const std::string runs[] = {
        "PATH='" + fails + "':$PATH " + kShow + "--record '" + path("show.mp4") + "' --wav '" +
            wav + "' --ticks 200",
        capture_then(kShow, dir, "kill -INT $pid", "--wav '" + wav + "' --ticks 3000"),
    };
    for (const std::string& line : runs) {
        std::ofstream(wav) << "the whole sound of an earlier run";
        const RunResult r = run_program(line, 30);
        EXPECT_EQ(r.exit_code, 1) << line << "\n" << r.out << r.err;
        EXPECT_EQ(testing_support::slurp(wav), "the whole sound of an earlier run") << line;
        EXPECT_EQ(files(), std::vector<std::string>{"show.wav"}) << line;
    }
    const RunResult r = run_program(kShow + "--record '" + path("show.mkv") + "' --wav '" + wav +
                                        "' --record-scale 1 --ticks 140",
                                    30);
    ASSERT_EQ(r.exit_code, 0) << r.err;
    EXPECT_EQ(testing_support::read_file(wav).size(), 44 + samples_of_ticks(140) * 4);
}

TEST_F(CaptureTest, CtrlCStopsTheCaptureAndKeepsNothing) {
    const RunResult r = run_program(capture_then(kShow, dir, "kill -INT $pid"), 30);
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_EQ(r.out, "sunrise: capture interrupted; nothing written to " + path("show.mp4") + "\n");
    EXPECT_EQ(files(), std::vector<std::string>{});
}

}  // namespace
