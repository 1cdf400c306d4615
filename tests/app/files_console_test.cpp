// The program's console when a data file or the user's module cannot be used: what is wrong is
// said, with the path shown safely, and the start-up ends with exit code 1 at once.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <functional>
#include <string>
#include <vector>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using testing_support::RunResult;

// A data folder of links to the generated files, in which a case replaces one.
class FilesConsole : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing_support::make_temp_dir("sunrise-files");
        ASSERT_FALSE(dir_.empty());
        data_ = dir_ / "data";
        fs::create_directories(data_);
        for (const auto& entry : fs::directory_iterator(SUNRISE_DATA_DIR))
            if (entry.is_regular_file())
                fs::create_symlink(entry.path(), data_ / entry.path().filename());
    }
    void TearDown() override { fs::remove_all(dir_); }
    // The show with a time limit, so that a read that blocks fails the case instead of hanging.
    RunResult run(const std::string& args, const std::string& prefix = "") const {
        return testing_support::run_program(
            prefix + "timeout 30 " + program_ + " --raw-console --headless " +
            "--auto --ticks 5 --data '" + data_.string() + "' " + args);
    }
    fs::path dir_, data_;
    std::string program_ = "PROGRAM";  // the built program, or a copy another user can reach
};

TEST_F(FilesConsole, SaysWhatIsWrongWithAFileThatIsThereButCannotBeRead) {
    const std::string p1 = (data_ / "p1.bmp").string();
    struct Case {
        const char* what;
        std::function<void(const fs::path& file)> make;  // makes p1.bmp
        std::string line;
    };
    const Case cases[] = {
        {"a folder", [](const fs::path& f) { fs::create_directory(f); },
         "    \xFE Cannot read " + p1 + ": it is a folder\r\n"},
        {"a fifo no one writes to", [](const fs::path& f) { ::mkfifo(f.c_str(), 0600); },
         "    \xFE Cannot read " + p1 + ": not a regular file (a fifo)\r\n"},
        {"a loop of links",
         [](const fs::path& f) {
             fs::create_symlink("p1.loop", f);
             fs::create_symlink("p1.bmp", f.parent_path() / "p1.loop");
         },
         "    \xFE Cannot read " + p1 + ": too many levels of symbolic links\r\n"},
        // Larger than any picture: refused before it is read (it takes no room on the disk).
        {"100 GiB",
         [](const fs::path& f) {
             std::ofstream(f, std::ios::binary).put('B');
             fs::resize_file(f, std::uintmax_t(100) << 30);
         },
         "    \xFE Cannot read " + p1 +
             ": 107374182400 bytes, more than the 32 MiB a picture may have\r\n"},
    };
    for (const Case& c : cases) {
        fs::remove(data_ / "p1.bmp");
        c.make(data_ / "p1.bmp");
        const RunResult r = run("");
        EXPECT_EQ(r.exit_code, 1) << c.what;
        EXPECT_TRUE(testing_support::ends_with(r.out, c.line)) << c.what << ":\n"
                                                               << testing::PrintToString(r.out);
        fs::remove(data_ / "p1.loop");
    }
}

TEST_F(FilesConsole, AModuleOfTheUsersOwnThatCannotBeReadIsNamedSafely) {
    const fs::path huge = dir_ / "huge.xm";
    std::ofstream(huge, std::ios::binary).put('E');
    fs::resize_file(huge, std::uintmax_t(50) << 30);
    struct Case {
        std::string module;  // as the shell passes it
        std::string line;
    };
    const Case cases[] = {
        {"'" + huge.string() + "'",
         "    \xFE Cannot read " + huge.string() +
             ": 53687091200 bytes, more than the 64 MiB a module may have\r\n"},
        // Control bytes of the path are shown escaped, not sent to the terminal.
        {"\"$(printf '/no/such/\\033[2J\\a\\\\.xm')\"",
         "    \xFE File Not Found : /no/such/\\x1B[2J\\x07\\\\.xm\r\n"},
        {"'" + dir_.string() + "'",
         "    \xFE Cannot read " + dir_.string() + ": it is a folder\r\n"},
    };
    for (const Case& c : cases) {
        const RunResult r = run("--module " + c.module);
        EXPECT_EQ(r.exit_code, 1) << c.module;
        EXPECT_TRUE(testing_support::ends_with(r.out, c.line)) << c.module << ":\n"
                                                               << testing::PrintToString(r.out);
    }
}

// Paths the user gives are echoed with their control bytes escaped, on the console and on the
// error stream alike.
TEST_F(FilesConsole, PathsOfTheUsersAreEchoedEscaped) {
    const std::string dump = dir_.string() + "/dump\\x1B[1m";
    const RunResult dumped = testing_support::run_program(
        "PROGRAM --raw-console --headless --data '" + data_.string() +
        "' --dump-assets \"$(printf '" + dir_.string() + "/dump\\033[1m')\"");
    EXPECT_EQ(dumped.exit_code, 0) << dumped.err;
    EXPECT_EQ(dumped.out, "    \xFE Assets written to " + dump + "\r\n");
    const RunResult missing = testing_support::run_program(
        "PROGRAM --raw-console --headless --auto --data \"$(printf '/no/such\\a/folder')\"");
    EXPECT_EQ(missing.exit_code, 1);
    EXPECT_NE(missing.err.find("no data folder at '/no/such\\x07/folder'"), std::string::npos)
        << missing.err;
}

// Without --data the program looks in $SUNRISE_DATA, then data/ beside it (a build tree), then
// share/sunrise beside its folder (an installed program), then the current folder: the first of
// these that exists is used, so each case fills its own folder and leaves the later ones empty.
TEST(DataFolderSearch, TakesTheFirstFolderInItsOrder) {
    const fs::path dir = testing_support::make_temp_dir("sunrise-search");
    ASSERT_FALSE(dir.empty());
    const std::string program = (dir / "prefix/bin/sunrise").string();
    fs::create_directories(dir / "prefix/bin");
    fs::copy_file(SUNRISE_BINARY_DIR "/sunrise", program);
    const auto fill = [](const fs::path& folder) {
        fs::create_directories(folder);
        for (const auto& entry : fs::directory_iterator(SUNRISE_DATA_DIR))
            if (entry.is_regular_file())
                fs::create_symlink(entry.path(), folder / entry.path().filename());
    };
    struct Case {
        const char* what;
        const char* filled;              // the folder with the data, under dir
        std::vector<const char*> empty;  // folders that come later in the order
        std::string settings;            // before the program on the command line
        std::string options;
    };
    const Case cases[] = {
        {"--data first",
         "given",
         {"env", "prefix/bin/data", "prefix/share/sunrise", "cwd"},
         "SUNRISE_DATA='" + (dir / "env").string() + "' ",
         "--data '" + (dir / "given").string() + "'"},
        {"then SUNRISE_DATA",
         "env",
         {"prefix/bin/data", "prefix/share/sunrise", "cwd"},
         "SUNRISE_DATA='" + (dir / "env").string() + "' ",
         ""},
        {"then data/ beside the program",
         "prefix/bin/data",
         {"prefix/share/sunrise", "cwd"},
         "",
         ""},
        {"then the installed share folder", "prefix/share/sunrise", {"cwd"}, "", ""},
        {"last the current folder", "cwd", {}, "", ""},
    };
    for (const Case& c : cases) {
        for (const char* gone : {"given", "env", "prefix/bin/data", "prefix/share/sunrise", "cwd"})
            fs::remove_all(dir / gone);
        fill(dir / c.filled);
        for (const char* later : c.empty) fs::create_directories(dir / later);
        fs::create_directories(dir / "cwd");
        const RunResult r = testing_support::run_program(
            "cd '" + (dir / "cwd").string() + "' && unset SUNRISE_DATA && " + c.settings +
            "timeout 30 '" + program + "' --raw-console --headless --auto --ticks 5 " + c.options);
        EXPECT_EQ(r.exit_code, 0) << c.what << "\n" << r.out << r.err;
        EXPECT_TRUE(testing_support::ends_with(r.out, "    \xFE FPS: 70\r\n")) << c.what;
    }
    fs::remove_all(dir);
}

// The console keeps its line; the error stream names the file and what its decoder refused.
TEST_F(FilesConsole, APictureThatCannotBeDecodedIsNamed) {
    fs::remove(data_ / "mog.bmp");
    std::vector<std::uint8_t> bytes =
        testing_support::read_file(fs::path(SUNRISE_DATA_DIR) / "mog.bmp");
    ASSERT_GT(bytes.size(), 34u);
    bytes[30] = 1;  // run-length compression
    std::ofstream(data_ / "mog.bmp", std::ios::binary)
        .write(reinterpret_cast<const char*>(bytes.data()), std::streamsize(bytes.size()));
    const RunResult r = run("");
    EXPECT_EQ(r.exit_code, 1);
    EXPECT_TRUE(testing_support::ends_with(r.out, "    \xFE BMP file load error !!!\r\n")) << r.out;
    EXPECT_EQ(r.err, "sunrise: " + (data_ / "mog.bmp").string() +
                         ": compressed pixels (only uncompressed files are read)\n");
}

// Permission is only refused to a user other than root, so as root the program runs as nobody.
TEST_F(FilesConsole, AFileWithoutReadPermission) {
    std::string prefix;
    if (::geteuid() == 0) {
        if (testing_support::run_program("command -v setpriv").exit_code != 0)
            GTEST_SKIP() << "running as root without setpriv: no user to whom a file is closed";
        prefix = "setpriv --reuid=65534 --regid=65534 --clear-groups ";
        fs::permissions(dir_, fs::perms::owner_all | fs::perms::group_read | fs::perms::group_exec |
                                  fs::perms::others_read | fs::perms::others_exec);
        // The build tree may sit in a folder closed to other users (a checkout in a private
        // temporary folder), so nobody runs a copy of the program on copies of the data.
        fs::copy_file(fs::path(SUNRISE_BINARY_DIR) / "sunrise", dir_ / "sunrise");
        program_ = "'" + (dir_ / "sunrise").string() + "'";
        for (const auto& entry : fs::directory_iterator(SUNRISE_DATA_DIR))
            if (entry.is_regular_file()) {
                fs::remove(data_ / entry.path().filename());
                fs::copy_file(entry.path(), data_ / entry.path().filename());
            }
    }
    fs::remove(data_ / "p1.bmp");
    fs::copy_file(fs::path(SUNRISE_DATA_DIR) / "p1.bmp", data_ / "p1.bmp");
    fs::permissions(data_ / "p1.bmp", fs::perms::none);
    const RunResult r = run("", prefix);
    EXPECT_EQ(r.exit_code, 1) << r.err;
    EXPECT_TRUE(testing_support::ends_with(
        r.out, "    \xFE Cannot read " + (data_ / "p1.bmp").string() + ": permission denied\r\n"))
        << testing::PrintToString(r.out);
}

}  // namespace
