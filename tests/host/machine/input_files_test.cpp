// Whole-file reads: only regular files, never more than the limit, every failure named; and the
// files read remembered by identity.
#include "host/machine/input_files.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <unistd.h>

#include <chrono>
#include <filesystem>
#include <fstream>
#include <string>

#include "program_run.h"

namespace {

namespace fs = std::filesystem;
using Status = platform::FileRead::Status;

// Gives each test its own temporary folder, so the links, limits and odd files one test makes
// can't meet another's. A fatal failure in SetUp keeps the test body from running without a
// folder.
class ReadFile : public ::testing::Test {
  protected:
    void SetUp() override {
        dir_ = testing_support::make_temp_dir("sunrise-read");
        ASSERT_FALSE(dir_.empty());
    }
    void TearDown() override { fs::remove_all(dir_); }
    std::string path(const char* name) const { return (dir_ / name).string(); }
    fs::path dir_;
};

TEST_F(ReadFile, ReadsOnlyWholeRegularFilesWithinTheLimit) {
    std::ofstream(dir_ / "ten", std::ios::binary) << "0123456789";
    fs::create_directory(dir_ / "folder");
    ASSERT_EQ(::mkfifo(path("fifo").c_str(), 0600), 0);
    // A symbolic link stores its target as text, so loop_a can name loop_b before that exists.
    // Relative targets are resolved from the link's own folder, not from the working directory.
    fs::create_symlink("loop_b", dir_ / "loop_a");
    fs::create_symlink("loop_a", dir_ / "loop_b");
    fs::create_symlink("nowhere", dir_ / "dangling");
    fs::create_symlink("ten", dir_ / "link");
    // 100 GiB that take no room on the disk.
    std::ofstream(dir_ / "huge", std::ios::binary).put('x');
    // Growing the file past its one written byte leaves a hole. The cast comes before the shift
    // because 100 << 30 is 107374182400, too large for a 32-bit int.
    fs::resize_file(dir_ / "huge", std::uintmax_t(100) << 30);

    // The status decides how reason_or_bytes is read: the contents for kOk, the reason for
    // kUnreadable, and not compared for the other two.
    struct Case {
        std::string path;
        std::uint64_t limit;
        Status status;
        const char* reason_or_bytes;
        std::uint64_t size = 0;  // kTooLarge
    };
    // The limit is inclusive: ten bytes pass with a limit of 10, while a limit of 9 gives
    // kTooLarge and the file's full size, 10.
    const Case cases[] = {
        {path("ten"), 10, Status::kOk, "0123456789"},
        {path("link"), 100, Status::kOk, "0123456789"},
        {path("ten"), 9, Status::kTooLarge, "", 10},
        {path("huge"), 1 << 20, Status::kTooLarge, "", std::uint64_t(100) << 30},
        {path("missing"), 100, Status::kMissing, ""},
        {path("ten") + "/below", 100, Status::kMissing, ""},
        {path("dangling"), 100, Status::kMissing, ""},
        {path("folder"), 100, Status::kUnreadable, "it is a folder"},
        // No writer: opening it must not wait for one.
        {path("fifo"), 100, Status::kUnreadable, "not a regular file (a fifo)"},
        {"/dev/zero", 100, Status::kUnreadable, "not a regular file (a device)"},
        {path("loop_a"), 100, Status::kUnreadable, "too many levels of symbolic links"},
    };
    for (const Case& c : cases) {
        const auto start = std::chrono::steady_clock::now();
        const platform::FileRead read = host::read_file(c.path, c.limit);
        EXPECT_LT(std::chrono::steady_clock::now() - start, std::chrono::seconds(2)) << c.path;
        EXPECT_EQ(read.status, c.status) << c.path;
        // The path comes back as it was asked for, so a read through "link" reports "link" and not
        // "ten".
        EXPECT_EQ(read.path, c.path);
        if (c.status == Status::kOk) {
            EXPECT_EQ(std::string(read.bytes.begin(), read.bytes.end()), c.reason_or_bytes);
        } else {
            // A failed read hands over no partial contents, even when the file is merely too
            // large.
            EXPECT_TRUE(read.bytes.empty()) << c.path;
        }
        if (c.status == Status::kUnreadable) {
            EXPECT_EQ(read.reason, c.reason_or_bytes) << c.path;
        }
        if (c.status == Status::kTooLarge) {
            EXPECT_EQ(read.size, c.size) << c.path;
        }
    }
}

TEST_F(ReadFile, SaysWhenNoFileCanBeOpened) {
    std::ofstream(dir_ / "file") << "x";
    // The lowest free descriptor becomes the limit, so the next open finds none free.
    const int free_fd = ::dup(0);
    ASSERT_GE(free_fd, 0);
    ::close(free_fd);
    rlimit saved{};
    ASSERT_EQ(::getrlimit(RLIMIT_NOFILE, &saved), 0);
    rlimit low = saved;
    // The limit is one more than the highest descriptor allowed: if free_fd is 3, only 0 to 2 may
    // be open, and those are taken. Only the soft limit drops; the hard one stays, so the saved
    // value can be set again without privileges.
    low.rlim_cur = rlim_t(free_fd);
    ASSERT_EQ(::setrlimit(RLIMIT_NOFILE, &low), 0);
    // No assertion stands between lowering and restoring the limit, since a fatal one would return
    // early and leave later tests in this process without descriptors.
    const platform::FileRead read = host::read_file(path("file"), 100);
    ::setrlimit(RLIMIT_NOFILE, &saved);
    EXPECT_EQ(read.status, Status::kUnreadable);
    EXPECT_EQ(read.reason, "too many open files");
}

// Whatever name or link reaches it, a file read is known by its device and inode.
TEST_F(ReadFile, RemembersTheFilesReadByIdentity) {
    std::ofstream(dir_ / "input") << "in";
    std::ofstream(dir_ / "other") << "out";
    // A hard link shares the input's inode, but a symbolic link has an inode of its own, so the
    // lookup has to follow it to find the input.
    fs::create_hard_link(dir_ / "input", dir_ / "hard");
    fs::create_symlink(dir_ / "input", dir_ / "soft");
    host::FileIdentity identity;
    ASSERT_EQ(host::read_file(path("input"), 100, &identity).status, Status::kOk);
    EXPECT_EQ(host::identity_of(path("input")), identity);
    host::InputFiles inputs;
    // The path given here is what find returns for every name of the file, whichever name was
    // asked for.
    inputs.add(identity, path("input"));
    EXPECT_EQ(inputs.find(path("input")), path("input"));
    EXPECT_EQ(inputs.find(path("hard")), path("input"));
    EXPECT_EQ(inputs.find(path("soft")), path("input"));
    EXPECT_EQ(inputs.find(path("other")), std::nullopt);
    // A name with no file behind it gets the same answer as a file that was never added.
    EXPECT_EQ(inputs.find(path("not-there")), std::nullopt);
}

}  // namespace
